#pragma once

namespace harborlite {

class MonitorFeed;
class ScanSession;
class SystemTools;

// The stores the live displays read, and whose operations they start
// (monitoring, process samples, a smart scan).
struct MonitorStores {
    MonitorFeed& feed;
    SystemTools& tools;
    ScanSession& scans;
};

} // namespace harborlite
