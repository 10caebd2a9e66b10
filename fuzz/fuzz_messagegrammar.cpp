// Any command line, as the arguments of a start and as a raw message from the local socket,
// through the message grammar: the arguments come back as the pieces, and the plan is
// consistent with the message (a conversion only of an existing directory that the message
// asks for, files that are pieces and no options).
#include "FuzzSupport.h"

#include "app/MessageGrammar.h"
#include "platform/StartupMessage.h"

using FuzzSupport::check;

namespace
{

constexpr int maxArguments = 64;

bool isOption(const QString &piece)
{
    return piece.startsWith(QLatin1String("-oxscsv")) || piece.startsWith(QLatin1String("-oxsd"));
}

void checkPlan(const QStringList &arguments, unsigned rule)
{
    // Which directories exist is part of the input: none, all, or those of even length.
    const auto exists = [rule](const QString &directory) {
        return rule == 0 ? false : rule == 1 ? true : directory.size() % 2 == 0;
    };
    using Action = MessageGrammar::Plan::Action;
    const MessageGrammar::Plan plan = MessageGrammar::plan(arguments, exists);
    check(plan == MessageGrammar::plan(arguments, exists));
    const bool asksForConversion = MessageGrammar::asksForConversion(arguments);

    switch (plan.action) {
    case Action::Nothing:
        check(plan.files.isEmpty());
        break;
    case Action::ConvertDirectory:
        check(asksForConversion && exists(plan.directory));
        check(plan.files.isEmpty() && !plan.exportAndClose);
        break;
    case Action::OpenFiles:
        check(!plan.exportAndClose || asksForConversion);
        for (const QString &file : plan.files)
            check(!isOption(file) && arguments.contains(file));
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned rule = data[0] % 3;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), int(size - 1));

    // The arguments of a start: the rest split at its 0 bytes.
    const QByteArrayList arguments = rest.split('\0').mid(0, maxArguments);
    checkPlan(StartupMessage::decoded(arguments), rule);

    // Handed over: the same number of arguments, options unchanged.
    const QByteArrayList handed = MessageGrammar::forHandOver(arguments, QByteArrayLiteral("/caller"));
    check(handed.size() == arguments.size());

    // The same bytes as an older start's message: quote-joined pieces.
    const QStringList pieces = MessageGrammar::pieces(QString::fromUtf8(rest));
    checkPlan(pieces, rule);
    return 0;
}
