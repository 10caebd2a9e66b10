// Any command line, as the arguments of a start and as a raw message from the local socket,
// through the message grammar: the arguments come back as the pieces, and the plan is
// consistent with the message (a conversion only of an existing directory that the message
// asks for, files that are pieces and no options).
#include "FuzzSupport.h"

#include "app/MessageGrammar.h"
#include "platform/StartupMessage.h"

#include <QFile>

#include <vector>

using FuzzSupport::check;

namespace
{

constexpr int maxArguments = 64;
const QChar quote = QLatin1Char('"');

bool isOption(const QString &piece)
{
    return piece.startsWith(QLatin1String("-oxscsv")) || piece.startsWith(QLatin1String("-oxsd"));
}

void checkPlan(const QString &message, unsigned rule)
{
    // Which directories exist is part of the input: none, all, or those of even length.
    const auto exists = [rule](const QString &directory) {
        return rule == 0 ? false : rule == 1 ? true : directory.size() % 2 == 0;
    };
    using Action = MessageGrammar::Plan::Action;
    const MessageGrammar::Plan plan = MessageGrammar::plan(message, exists);
    check(plan == MessageGrammar::plan(message, exists));
    const bool asksForConversion = MessageGrammar::asksForConversion(message);

    switch (plan.action) {
    case Action::Nothing:
        check(!message.contains(quote) && !asksForConversion);
        check(plan.files.isEmpty());
        break;
    case Action::ConvertDirectory:
        check(asksForConversion && exists(plan.directory));
        check(plan.files.isEmpty() && !plan.exportAndClose);
        break;
    case Action::OpenFiles: {
        check(!plan.exportAndClose || asksForConversion);
        const QStringList pieces = MessageGrammar::pieces(message);
        for (const QString &file : plan.files)
            check(!isOption(file) && pieces.contains(file));
        break;
    }
    }
    check(!plan.outputDirectory.contains(quote) && !plan.directory.contains(quote));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned rule = data[0] % 3;
    // A copy of its own: the arguments below must end with a 0 byte, as those of a start do.
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), int(size - 1));

    // The arguments of a start: the rest split at its 0 bytes.
    const QList<QByteArray> arguments = rest.split('\0').mid(0, maxArguments);
    std::vector<const char *> argv{"OvixViewer"};
    for (const QByteArray &argument : arguments)
        argv.push_back(argument.constData());
    const QString message = StartupMessage::fromArguments(int(argv.size()), argv.data());

    QStringList decoded;
    bool quoted = false;
    for (const QByteArray &argument : arguments) {
        decoded << QFile::decodeName(argument);
        quoted = quoted || decoded.last().contains(quote);
    }
    if (!quoted)
        check(MessageGrammar::pieces(message) == decoded);
    checkPlan(message, rule);

    // The same bytes as a message that a later start sent.
    checkPlan(QString::fromUtf8(rest), rule);
    return 0;
}
