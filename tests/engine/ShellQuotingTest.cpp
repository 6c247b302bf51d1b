/*
 * Checks the two shell-quoting helpers, first against exact strings and then by handing each
 * quoted value to /bin/sh through ShellRunner, where printf must receive it back unchanged.
 */
#include "engine/commands/ShellQuoting.h"
#include "engine/commands/ShellRunner.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace harborlite;

TEST(ShellQuoting, WritesTheExpectedForms)
{
    // An apostrophe cannot appear inside single quotes, so quoted closes the quote, adds an
    // escaped one and reopens: it's becomes 'it'\''s'.
    EXPECT_EQ(ShellQuoting::quoted(QStringLiteral("it's")), QStringLiteral("'it'\\''s'"));
    EXPECT_EQ(ShellQuoting::quoted(QString()), QStringLiteral("''"));
    // word leaves dots and slashes bare but falls back to quoting for a space or an empty value.
    EXPECT_EQ(ShellQuoting::word(QStringLiteral("com.example.app")), QStringLiteral("com.example.app"));
    EXPECT_EQ(ShellQuoting::word(QStringLiteral("gui/501/com.example.agent")),
              QStringLiteral("gui/501/com.example.agent"));
    EXPECT_EQ(ShellQuoting::word(QStringLiteral("a b")), QStringLiteral("'a b'"));
    EXPECT_EQ(ShellQuoting::word(QString()), QStringLiteral("''"));
}

TEST(ShellQuoting, EveryValueReachesTheShellAsOneLiteralArgument)
{
    QTemporaryDir dir;
    const QString pwned = dir.filePath(QStringLiteral("pwned"));
    // The values cover command substitution, backticks, separators, variable and tilde expansion,
    // globbing, newlines and a leading dash that printf must not read as an option.
    const QStringList values = {
        QStringLiteral("plain"),
        QStringLiteral("two  spaces"),
        QStringLiteral("it's"),
        QStringLiteral("'"),
        QStringLiteral("\"quoted\""),
        QStringLiteral("$(touch %1)").arg(pwned),
        QStringLiteral("`touch %1`").arg(pwned),
        QStringLiteral("x; touch %1").arg(pwned),
        QStringLiteral("$HOME ${HOME} ~"),
        QStringLiteral("line\nbreak\n"),
        QStringLiteral("back\\slash\\"),
        QStringLiteral("*?[a]"),
        QStringLiteral("-n"),
        QString(),
    };
    // Both helpers run through the same loop, so each must survive every value.
    const std::function<QString(const QString&)> quotings[] = {ShellQuoting::quoted, ShellQuoting::word};
    for (const auto& quote : quotings) {
        for (const QString& value : values) {
            // printf gets the value as its second argument; "|" marks both ends.
            const QString line = QStringLiteral("printf '|%s|' ") + quote(value);
            const ShellRunner::Output output =
                ShellRunner::run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line}, 10);
            EXPECT_EQ(output.status, 0) << line.toStdString();
            // Exact equality also checks that the trailing newline of "line\nbreak\n" survives,
            // since printf adds none of its own.
            EXPECT_EQ(output.standardOutput, QLatin1Char('|') + value + QLatin1Char('|')) << line.toStdString();
        }
    }
    // Any injection value that had been run would have created this file.
    EXPECT_FALSE(QFile::exists(pwned));
}
