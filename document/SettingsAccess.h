#pragma once

/// Whether ProgramSettings may write its files. A command-line conversion reads the settings
/// and leaves every file of the settings folder as it found it.
enum class SettingsAccess {
    ReadWrite, ///< the program's normal run: missing and damaged files are written anew
    ReadOnly,  ///< nothing is written, not even a copy of a damaged file
};
