// The edit that the tests of an input screen's copy make.
#pragma once

class ListScreen;

namespace testenv {

// The node screen (item 2) opened from the main menu on the project in the
// working folder, node 9 added on it at X = 4.5 m. Null where no screen
// opened.
ListScreen* OpenNodeScreenWithANodeAdded();

}  // namespace testenv
