#pragma once

#include <QString>

// The information items that reports print for a trace: a caption and a value each
// (Sorfile::infoValue). Ids 0..38.
namespace InfoItems
{

constexpr int count = 39;

/// Translated caption (context Sorfile) of item id; an empty text outside 0..38.
QString label(int id);

} // namespace InfoItems

/// The caption of information item id, as the report tables print it.
inline QString infoLabel(int id)
{
    return InfoItems::label(id);
}
