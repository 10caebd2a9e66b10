#pragma once

// Standard error carries problems only, for the command line's conversion and for the window
// program started from a terminal: debug lines stay off unless the user turns them on with
// QT_LOGGING_RULES (or QT_LOGGING_CONF), which take precedence over these rules. Notices of Qt
// and its platform plugin that the user cannot act on (window features a plugin lacks, the
// runtime folder Qt takes, no desktop program to open a page with, the X server's errors about
// windows that have gone) become debug lines of the category ovix.platform, off unless the
// rules turn them on. Call once at the start of main.
class ProgramOutput
{
public:
    ProgramOutput() = delete;

    static void quiet();
    /// The same for the command line's conversion, which starts sooner this way: unless the
    /// user asks for debug lines, they are dropped on their way out instead of being switched
    /// off by rules, which would read the logging configuration first. For code that writes
    /// few debug lines.
    static void quietForScripts();
    /// Whether the user asked for debug lines (QT_LOGGING_RULES or QT_LOGGING_CONF set).
    static bool debugAskedFor();
};
