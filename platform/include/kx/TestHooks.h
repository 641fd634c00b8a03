// Hooks through which tests drive parts of the platform layer that stand in for a
// user. Not for production code.
#pragma once

#include "../win32/WinTypes.h"

// The answer that every following message box gives at once, without showing a
// window (IDOK, IDYES, ...; a box without that button gives its default button).
// 0: boxes are shown again where someone can answer them, and answer with their
// default button where nobody can (see win32/MessageBox.h).
KXAPI void kxSetMessageBoxAnswer(int answer);
// How many message boxes were shown in this process.
KXAPI int kxGetMessageBoxCount();
// Caption, text and style of the last box shown (null pointers are skipped; texts are
// cut to the buffer's size with their null). FALSE when no box was shown yet.
KXAPI BOOL kxGetLastMessageBox(LPWSTR caption, int captionSize, LPWSTR text, int textSize, UINT* type);
