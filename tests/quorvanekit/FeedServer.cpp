#include "FeedServer.h"

#include <QNetworkProxy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace harborlite::test {

namespace {

// Self-signed for IP 127.0.0.1, valid from 2000 to 2100.
const char* const certificatePem = R"(-----BEGIN CERTIFICATE-----
MIIBbDCCARKgAwIBAgIBATAKBggqhkjOPQQDAjAUMRIwEAYDVQQDDAkxMjcuMC4w
LjEwIBcNMDAwMTAxMDAwMDAwWhgPMjEwMDAxMDEwMDAwMDBaMBQxEjAQBgNVBAMM
CTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABLl8u1v47co3p+xH
8xkR4JSUfL+AbsL4qQJbuW4YB376MLoKcCugpH1bMp71dWrWP55iMfMjF8mnIjJr
hv4yhlyjUzBRMA8GA1UdEQQIMAaHBH8AAAEwDwYDVR0TAQH/BAUwAwEB/zAOBgNV
HQ8BAf8EBAMCAoQwHQYDVR0OBBYEFM3Wq/twqV98t00nNBr5p/79vQXrMAoGCCqG
SM49BAMCA0gAMEUCIQDMDdcbszm/WcdtPF0R960/HSkH9SmNqh6vWDt//j+9gwIg
BACr82LgtRn+KcOi9IpO7xWf+xcskCZZHM12JlApUhc=
-----END CERTIFICATE-----
)";

const char* const privateKeyPem = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgOgm9TT9VP1hLSYlT
Sr1iG6JM5I+4QIvtwTNZRP8mlTGhRANCAAS5fLtb+O3KN6fsR/MZEeCUlHy/gG7C
+KkCW7luGAd++jC6CnAroKR9WzKe9XVq1j+eYjHzIxfJpyIya4b+MoZc
-----END PRIVATE KEY-----
)";

std::unique_ptr<QTcpServer> tlsServer()
{
    const QSslCertificate certificate(QByteArray(certificatePem), QSsl::Pem);
    const QSslKey key(QByteArray(privateKeyPem), QSsl::Ec, QSsl::Pem);
    QSslConfiguration serving = QSslConfiguration::defaultConfiguration();
    serving.setLocalCertificate(certificate);
    serving.setPrivateKey(key);
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(serving);
    // The client side of this process trusts the test certificate.
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    if (!trusting.caCertificates().contains(certificate)) {
        trusting.addCaCertificate(certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    return server;
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// OpenSSL keeps a random generator (and what hangs from it) per thread that
// uses TLS, freed by its own thread-exit handler; Qt's network thread is still
// winding down when the leak check runs at exit, so they would read as leaks.
// Only the executables that serve TLS carry this.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libcrypto.so\n";
}
#endif

FeedServer::FeedServer(Transport transport)
    : transport_(transport)
    , server_(transport == Transport::tls ? tlsServer() : std::make_unique<QTcpServer>())
{
    // Requests go straight to this loopback server, whatever proxy the machine names.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    if (!server_->listen(QHostAddress::LocalHost)) {
        ADD_FAILURE() << "cannot listen on 127.0.0.1: " << server_->errorString().toStdString();
    }
    // A TLS connection is handed over once its handshake is done.
    connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, &FeedServer::accept);
}

QUrl FeedServer::site() const
{
    QUrl url;
    url.setScheme(transport_ == Transport::tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(server_->serverPort());
    return url;
}

void FeedServer::serve(const QByteArray& path, Response response)
{
    responses_.insert(path, std::move(response));
}

void FeedServer::accept()
{
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            if (socket->property("answered").toBool()) {
                socket->readAll();
                return;
            }
            QByteArray pending = socket->property("pending").toByteArray() + socket->readAll();
            const qsizetype end = pending.indexOf("\r\n\r\n");
            if (end < 0) {
                socket->setProperty("pending", pending);
                return;
            }
            socket->setProperty("answered", true);
            const QByteArray head = pending.left(end);
            const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
            Request request{requestLine.value(0), requestLine.value(1), head};
            requests_.append(request);
            answer(socket, request);
        });
    }
}

void FeedServer::answer(QTcpSocket* socket, const Request& request)
{
    const auto found = responses_.constFind(request.path);
    const Response response = found != responses_.cend() ? *found : Response(404);
    if (response.framing == Response::Framing::silent) {
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Canned\r\nConnection: close\r\n";
    if (response.framing == Response::Framing::contentLength) {
        const qint64 length = response.declaredLength >= 0 ? response.declaredLength : response.body.size();
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
    }
    socket->write(head + "\r\n");
    socket->write(response.body);
    socket->disconnectFromHost();
}

} // namespace harborlite::test
