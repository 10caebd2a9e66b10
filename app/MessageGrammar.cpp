/*
 * Turns a command line into a Plan and tells which arguments that plan leaves over. The pieces
 * method makes an argument list from a message; plan reads such a list, and strayArguments walks
 * the same list again, guided by the plan's action. Both decide by the same option prefixes, so a
 * change to which arguments one of them consumes must be matched in the other. Nothing is kept
 * between calls, and plan learns about directories only by asking directoryExists.
 */
#include "app/MessageGrammar.h"

#include <algorithm>

namespace
{

const QChar quote = QLatin1Char('"');
const QLatin1String convertOption("-oxscsv");      // the directory is the next argument
const QLatin1String convertBareOption("-oxscsvw"); // no header lines; the directory attached
const QLatin1String outputOption("-oxsd");         // the output directory attached
constexpr int convertOptionTail = 8;               // "-oxscsv" and one more character
constexpr int outputOptionLength = 5;

bool isOption(const QString &piece)
{
    // The first prefix covers "-oxscsvw" as well.
    return piece.startsWith(convertOption) || piece.startsWith(outputOption);
}

} // namespace

bool MessageGrammar::Plan::operator==(const Plan &other) const
{
    return action == other.action && directory == other.directory &&
           outputDirectory == other.outputDirectory && withHeader == other.withHeader &&
           files == other.files && exportAndClose == other.exportAndClose;
}

QStringList MessageGrammar::pieces(const QString &message)
{
    QStringList all = message.split(quote);
    // Even an empty message splits into one piece, so there is a last one to remove; a"b" gives a
    // and b, while a"b gives only a.
    all.removeLast(); // the text after the last quote (all of it when there is no quote)
    return all;
}

bool MessageGrammar::asksForConversion(const QStringList &arguments)
{
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const QString &a) { return a.startsWith(convertOption); });
}

MessageGrammar::Plan MessageGrammar::plan(const QStringList &arguments,
                                          const std::function<bool(const QString &)> &directoryExists)
{
    Plan result;
    if (arguments.isEmpty())
        return result;
    int convertAt = -1;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument.startsWith(convertOption) && convertAt < 0)
            convertAt = i;
        // Checked on every argument, so a "-oxscsvw" after the first conversion option still turns
        // the header lines off.
        if (argument.startsWith(convertBareOption))
            result.withHeader = false;
        if (argument.startsWith(outputOption) && result.outputDirectory.isEmpty())
            result.outputDirectory = argument.mid(outputOptionLength);
    }

    if (convertAt >= 0) {
        // "-oxscsv" alone takes the next argument; a longer one ("-oxscsvw/dir") its own rest.
        const QString &option = arguments.at(convertAt);
        // "-oxscsvw/dir" gives "/dir". "-oxscsvw" alone, or "-oxscsv" as the last argument, gives
        // the empty text, since mid and value return an empty string past the end.
        result.directory = option.size() > convertOption.size() ? option.mid(convertOptionTail)
                                                                : arguments.value(convertAt + 1);
        if (directoryExists(result.directory)) {
            result.action = Plan::Action::ConvertDirectory;
            return result;
        }
        // Without such a directory the text is treated as a file: "-oxscsv a.sor" lists a.sor
        // below, to be exported before closing.
        result.directory.clear();
        result.exportAndClose = true;
    }

    result.action = Plan::Action::OpenFiles;
    for (const QString &argument : arguments) {
        if (!isOption(argument))
            result.files << argument;
    }
    return result;
}

QStringList MessageGrammar::strayArguments(const QStringList &arguments, const Plan &plan)
{
    QStringList stray;
    bool convertSeen = false;
    bool outputSeen = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // Only the first conversion option counts as used, as in plan. When its folder is
        // attached, the next argument is judged by itself.
        if (argument.startsWith(convertOption) && !convertSeen) {
            convertSeen = true;
            // "-oxscsv" alone takes the next argument as its folder.
            if (plan.action == Plan::Action::ConvertDirectory && argument == convertOption)
                ++i;
        } else if (argument.startsWith(outputOption) && !outputSeen) {
            outputSeen = true;
        } else if (plan.action == Plan::Action::ConvertDirectory || isOption(argument)) {
            stray << argument;
        }
    }
    return stray;
}

QByteArrayList MessageGrammar::forHandOver(const QByteArrayList &arguments, const QByteArray &folder)
{
    QByteArrayList result;
    for (const QByteArray &argument : arguments) {
        // Both constants wrap string literals, so data() ends in the NUL that startsWith needs
        // here.
        const bool option =
            argument.startsWith(convertOption.data()) || argument.startsWith(outputOption.data());
        // An empty argument with the folder put before it would become the folder's own path.
        if (option || argument.isEmpty() || argument.startsWith('/'))
            result << argument;
        else
            result << (folder.endsWith('/') ? folder : folder + '/') + argument;
    }
    return result;
}
