#pragma once

#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <functional>

// The grammar of a command line: which files to open, and whether to convert a directory of
// .sor files to CSV. A start's own command line is its list of arguments; a message from an
// older start is one text in which every argument is followed by one double quote. Options
// count only at the start of an argument, so a path that merely contains an option's letters
// is a path. Pure functions, any thread.
class MessageGrammar
{
public:
    /// What a command line asks for.
    struct Plan {
        enum class Action {
            Nothing,          ///< no argument at all
            ConvertDirectory, ///< convert `directory`, then close the program
            OpenFiles,        ///< open `files` in new windows; then export and close when asked
        };
        Action action = Action::Nothing;
        QString directory;           ///< ConvertDirectory: the existing directory ("" = current one)
        QString outputDirectory;     ///< "" = beside each .sor file
        bool withHeader = true;      ///< CSV header lines
        QStringList files;           ///< OpenFiles, in argument order
        bool exportAndClose = false; ///< OpenFiles: export every .sor window to CSV, then close

        bool operator==(const Plan &other) const;
    };

    /// The arguments of a message: the pieces that an ending quote closes, in order. The text
    /// after the last quote is not among them.
    static QStringList pieces(const QString &message);

    /// True when an argument asks for a conversion ("-oxscsv" or "-oxscsvw").
    static bool asksForConversion(const QStringList &arguments);

    /// The plan of a command line; directoryExists tells whether a directory text names an
    /// existing directory (the empty text names the current directory).
    static Plan plan(const QStringList &arguments,
                     const std::function<bool(const QString &)> &directoryExists);

    /// The arguments of a command line that its plan leaves unused: besides a folder to convert,
    /// everything but the conversion option, its folder and the first -oxsd option; among files,
    /// a second conversion option or -oxsd option. In argument order.
    static QStringList strayArguments(const QStringList &arguments, const Plan &plan);

    /// The arguments as a running instance must read them, which has a current folder of its
    /// own: every path made absolute against folder, the caller's. Options, and the empty
    /// argument, stay as they are. Bytes, so that any name comes through unchanged.
    static QByteArrayList forHandOver(const QByteArrayList &arguments, const QByteArray &folder);
};
