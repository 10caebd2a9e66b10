#pragma once

class QComboBox;

// Combo boxes whose entries are translated: as wide as the longest entry of the language in
// use, so that no entry is cut when the row they stand in is short of room. GUI thread only.
namespace ComboWidth
{

/// Makes box at least as wide as its longest entry; call again after the entries change.
void fitLongestEntry(QComboBox *box);

} // namespace ComboWidth
