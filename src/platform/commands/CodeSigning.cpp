/*
 * Holds the process-wide code-signing seam, built on first call, whose default source answers
 * std::nullopt for every path.
 */
#include "platform/commands/CodeSigning.h"

namespace harborlite::platform {

Seam<CodeSigningSource>& codeSigning()
{
    static Seam<CodeSigningSource> seam(
        [] { return CodeSigningSource([](const QString&) { return std::optional<StaticCodeInfo>(); }); });
    return seam;
}

} // namespace harborlite::platform
