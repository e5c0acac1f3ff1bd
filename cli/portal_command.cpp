/*
 * Runs the portal command. encode prints DataEncodeRepository's customEncode of TEXT. decode
 * prints the result of customDecode as compact JSON, or fails when it yields no value.
 */
#include "portal_command.h"

#include "cli_command.h"
#include "repositories/data_encode/data_encode_repository.h"
#include "repositories/data_encode/json_text.h"

#include <QTextStream>

namespace {

constexpr const char *kUsageLine =
    "mirelo-cli portal encode TEXT | portal decode TEXT  (TEXT - reads standard input)";

// Payloads can carry provider passwords: "-" keeps them out of the process arguments.
QString textArgument(const QString &argument)
{
    if (argument != QLatin1String("-"))
        return argument;
    // Only one trailing newline is removed: "abc\n\n" gives "abc\n".
    QString text = QTextStream(stdin).readAll();
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace

int runPortalCommand(const QStringList &args)
{
    // Exactly a verb and TEXT are accepted; any other count, or any other verb, prints the usage
    // line.
    if (args.size() != 2)
        return cli::usage(kUsageLine);
    const DataEncodeRepository encoder;
    if (args.at(0) == QLatin1String("encode")) {
        cli::print(encoder.customEncode(textArgument(args.at(1))));
        return cli::kOk;
    }
    if (args.at(0) == QLatin1String("decode")) {
        const auto value = encoder.customDecode(textArgument(args.at(1)));
        if (!value)
            return cli::fail(QStringLiteral("the text is not a readable portal answer"));
        cli::print(QString::fromUtf8(json_text::compact(*value)));
        return cli::kOk;
    }
    return cli::usage(kUsageLine);
}
