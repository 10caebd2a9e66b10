#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The grammar of a command line as one message (every argument followed by one double quote):
// which files to open, and whether to convert a directory of .sor files to CSV. Options count
// only at the start of a piece, so a path that merely contains an option's letters is a path.
// Pure functions, any thread.
class MessageGrammar
{
public:
    /// What a message asks for.
    struct Plan {
        enum class Action {
            Nothing,          ///< no piece at all
            ConvertDirectory, ///< convert `directory`, then close the program
            OpenFiles,        ///< open `files` in new windows; then export and close when asked
        };
        Action action = Action::Nothing;
        QString directory;           ///< ConvertDirectory: the existing directory ("" = current one)
        QString outputDirectory;     ///< "" = beside each .sor file
        bool withHeader = true;      ///< CSV header lines
        QStringList files;           ///< OpenFiles, in message order
        bool exportAndClose = false; ///< OpenFiles: export every .sor window to CSV, then close

        bool operator==(const Plan &other) const;
    };

    /// The pieces of a message that an ending quote closes, in order. The text after the last
    /// quote is not among them.
    static QStringList pieces(const QString &message);

    /// True when a piece of the message asks for a conversion ("-oxscsv" or "-oxscsvw").
    static bool asksForConversion(const QString &message);

    /// The plan of a message; directoryExists tells whether a directory text names an existing
    /// directory (the empty text names the current directory).
    static Plan plan(const QString &message, const std::function<bool(const QString &)> &directoryExists);
};
