#pragma once

/// What a report table drawing did with the room left above the bottom of its page.
enum class TableFit {
    Done,      ///< everything it had to draw is on the page
    NextPage,  ///< the (rest of the) table goes on a new page: call again there with the same in/out values
    NeverFits, ///< not even an empty page holds the table (or its next row): nothing was drawn, and no new
               ///< page would help, so the caller stops
};
