#pragma once
// What the program sets up for its own process before anything else runs (the program's
// start calls it first; tests that run a save in a child process call the same routine).

// SIGXFSZ is ignored: a write past the file-size limit (RLIMIT_FSIZE) then fails with EFBIG
// and is reported like a write to a full disk, the old file kept, instead of the signal
// ending the program in the middle of a save.
void PrepareProgramProcess();
