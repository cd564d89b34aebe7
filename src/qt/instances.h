// The running instances of the desktop program, each holding one chart.
//
// Every instance keeps a small file "instances/<process id>" in the configuration directory with
// its process start time and the path of its chart. Counting live files gives the number of
// running instances (the session record and the limit on main windows need it), and the paths tell
// whether another instance has a chart open. A file left by a crashed instance is recognised by
// the process id being gone or reused (another start time) and removed.
#pragma once

#include <string>

constexpr const char* kInstancesFolder = "instances";

// Records this process; false when the file cannot be written (the program still runs).
bool RegisterInstance();
void UnregisterInstance();
// Live instances, this one included when registered.
int CountRunningInstances();
// The chart this instance holds ("" for none or an untitled chart).
void SetInstanceChartPath(const std::string& path);
// Whether another live instance holds the chart at `path`.
bool IsChartOpenInOtherInstance(const std::string& path);
