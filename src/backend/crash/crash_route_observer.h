#pragma once

class ToolsNavigator;

// Leaves a navigation breadcrumb in the crash reports for every change of the route on top of
// the main navigator ("/" is the home screen), so a report tells which dialog was showing.
void observeRoutesForCrashReports(ToolsNavigator& navigator);
