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
    all.removeLast(); // the text after the last quote (all of it when there is no quote)
    return all;
}

bool MessageGrammar::asksForConversion(const QString &message)
{
    const QStringList all = message.split(quote);
    return std::any_of(all.begin(), all.end(), [](const QString &p) { return p.startsWith(convertOption); });
}

MessageGrammar::Plan MessageGrammar::plan(const QString &message,
                                          const std::function<bool(const QString &)> &directoryExists)
{
    // Every piece, the unterminated tail included: an option may stand last without its quote.
    const QStringList all = message.split(quote);
    Plan result;
    int convertAt = -1;
    for (int i = 0; i < all.size(); ++i) {
        const QString &piece = all.at(i);
        if (piece.startsWith(convertOption) && convertAt < 0)
            convertAt = i;
        if (piece.startsWith(convertBareOption))
            result.withHeader = false;
        if (piece.startsWith(outputOption) && result.outputDirectory.isEmpty())
            result.outputDirectory = piece.mid(outputOptionLength);
    }

    const bool hasQuote = all.size() > 1;
    if (convertAt >= 0) {
        // "-oxscsv" alone takes the next argument; a longer piece ("-oxscsvw/dir") its own rest.
        const QString &piece = all.at(convertAt);
        result.directory =
            piece.size() > convertOption.size() ? piece.mid(convertOptionTail) : all.value(convertAt + 1);
        if (directoryExists(result.directory)) {
            result.action = Plan::Action::ConvertDirectory;
            return result;
        }
        result.directory.clear();
        result.exportAndClose = true;
        result.action = Plan::Action::OpenFiles;
        if (!hasQuote)
            return result;
    } else if (!hasQuote) {
        result.outputDirectory.clear();
        result.withHeader = true;
        return result;
    }

    result.action = Plan::Action::OpenFiles;
    for (const QString &piece : pieces(message)) {
        if (!isOption(piece))
            result.files << piece;
    }
    return result;
}
