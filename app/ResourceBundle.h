#pragma once

// The icons and images compiled into the program (resources/resources.qrc). They live in
// the static library, so the program and every test that loads them must register them
// explicitly. GUI thread, before the first window is built.
class ResourceBundle
{
public:
    /// Makes ":/icons/..." and ":/images/..." available. Safe to call more than once.
    static void registerAll();

    /// Releases them again; the program calls it when its event loop has ended.
    static void unregisterAll();
};
