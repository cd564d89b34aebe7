// The session record in "Log.ini", section "SESSION": when the session started and ended, and the
// counter of untitled names (kept by GetNextUntitledFileName of the current chart).
//
// A program started again within a few seconds of the last one ending (a restart, a second chart
// opened from the first) continues that session, so untitled names keep counting and the session
// backups of charts are not made twice.
#pragma once

constexpr const char* kLogIni = "Log.ini";
constexpr const char* kSessionSection = "SESSION";
constexpr const char* kSessionStartKey = "Session Start";
constexpr const char* kSessionEndKey = "Session End";
constexpr const char* kUnnamedFilesKey = "Unnamed Files";
constexpr long long kSessionGapSeconds = 5;

enum class SessionStart {
    Skipped,   // another instance of the program runs: the record is theirs
    Continued, // the last session ended less than kSessionGapSeconds ago
    Started,   // a new session: the untitled counter restarts
};

// `instances` counts the running instances of the program family, this one included; `now` is in
// seconds since 1970.
SessionStart StartSession(int instances, long long now);
// Records the end of the session unless another instance still runs. False when the record could
// not be written.
bool EndSession(int instances, long long now);
// Seconds since 1970.
long long twTimeNow();
