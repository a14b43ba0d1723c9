#pragma once

// Puts the drawings of the standard drives (`auto`) and of the branded drive styles into the
// icon drawing table. Idempotent; main thread.
void installDriveDrawings();
