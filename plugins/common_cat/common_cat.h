#pragma once
// Set-up shared by the compliance plugins.

// Once per process: the "common_cat_icons" search prefix and the compliance core's meta types.
// True on the first call, false afterwards.
bool commonCatInitIcons();
