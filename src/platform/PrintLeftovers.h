// What a killed print left in the temporary folder. An earlier version of the
// program wrote each print as a file there ("ZelkovaPrint-0123abcd.~zelkova-tmp")
// and removed it once the print system had it; a print killed meanwhile left
// it behind for good. Prints no longer make a file, so only such leftovers
// remain to be removed.
#pragma once

#include <QString>

namespace files {

// True when `name` (a file name, no folder) is exactly that of an earlier
// version's print file, "ZelkovaPrint-<8 lower-case hexadecimal digits>.~zelkova-tmp",
// or of the safe writer's temporary file beside one (TemporaryNameOf).
bool IsPrintFileLeftoverName(const QString& name);

// Removes from the temporary folder ($TMPDIR when set and not empty, else
// /tmp, taken as the bytes of the environment) the regular files of such
// names that belong to this user and that no process holds open: a copy of an
// earlier version printing now holds its file, which stays. Links, folders
// and every other name there stay as they are. A folder that is missing or
// cannot be read is left alone without a word.
void RemoveLeftoverPrintFiles();

}  // namespace files
