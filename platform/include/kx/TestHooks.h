// Hooks through which tests drive parts of the platform layer that stand in for a
// user. Not for production code.
#pragma once

#include "../win32/WinTypes.h"

// The answer that every following message box gives (IDOK, IDYES, ...), as long as it
// is one of that box's buttons; 0 returns to each box's default button.
KXAPI void kxSetMessageBoxAnswer(int answer);
// How many message boxes were shown in this process.
KXAPI int kxGetMessageBoxCount();
// Caption, text and style of the last box shown (null pointers are skipped; texts are
// cut to the buffer's size with their null). FALSE when no box was shown yet.
KXAPI BOOL kxGetLastMessageBox(LPWSTR caption, int captionSize, LPWSTR text, int textSize, UINT* type);
