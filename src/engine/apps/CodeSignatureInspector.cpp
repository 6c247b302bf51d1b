/*
 * Reads a file's code signature through the platform code-signing query and finds the application
 * bundle that holds a path. inspect maps the query's answer onto a CodeSignature;
 * owningApplication walks up the parent paths.
 */
#include "engine/apps/CodeSignatureInspector.h"

#include "platform/commands/CodeSigning.h"
#include "shared/FileSystem.h"

namespace harborlite::CodeSignatureInspector {

CodeSignature inspect(const QString& path)
{
    // When the query gives no answer, the signature is default-constructed; an answer without
    // signing information keeps only its validity.
    const std::optional<platform::StaticCodeInfo> code = platform::codeSigning().get()(path);
    if (!code) {
        return {};
    }
    CodeSignature signature;
    signature.isValid = code->isValid;
    if (!code->hasInformation) {
        return signature;
    }
    signature.teamIdentifier = code->teamIdentifier;
    signature.authority = code->leafCommonName;
    const QString identifier = code->signingIdentifier.value_or(QString());
    // Apple is claimed only when there is no team identifier, and then by the leaf certificate's
    // name or by an identifier such as "com.apple.x".
    signature.isApple = !signature.teamIdentifier
        && ((signature.authority && signature.authority->contains(QLatin1String("Apple")))
            || identifier.startsWith(QLatin1String("com.apple.")));
    return signature;
}

std::optional<QString> owningApplication(const QString& path)
{
    QString current = FS::path(path);
    // "/Foo.app" has two components ("/" and "Foo.app") and is never an answer.
    while (current.startsWith(QLatin1Char('/')) && current.count(QLatin1Char('/')) >= 2) {
        // A component named just ".app" is not a bundle, and the deepest bundle wins:
        // "/A.app/Contents/B.app/x" has no ".app" ending, so its parent "/A.app/Contents/B.app" is
        // returned.
        if (current.endsWith(QLatin1String(".app")) && current.size() > 4
            && current.at(current.size() - 5) != QLatin1Char('/')) {
            return current;
        }
        current = FS::parentPath(current);
    }
    return std::nullopt;
}

} // namespace harborlite::CodeSignatureInspector
