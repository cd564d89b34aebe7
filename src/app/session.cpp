/*
 * Decides at start-up whether the session continues or starts afresh, and stamps its end at
 * shut-down.
 */
#include "app/session.h"

#include <climits>
#include <ctime>
#include <string>

#include "platform/ini.h"

SessionStart StartSession(int instances, long long now) {
    if (instances >= 2) return SessionStart::Skipped;
    const long long end = GetPrivateProfileInt(kSessionSection, kSessionEndKey, 0, kLogIni);
    // The end stamp is removed at once, so a run that never reaches EndSession leaves none and the
    // next start begins a new session.
    WritePrivateProfileString(kSessionSection, kSessionEndKey, nullptr, kLogIni);
    // The stored value may be anything: no sum may overflow.
    if (end > LLONG_MAX - kSessionGapSeconds || now < end + kSessionGapSeconds)
        return SessionStart::Continued;
    WritePrivateProfileString(kSessionSection, kUnnamedFilesKey, "0", kLogIni);
    WritePrivateProfileString(kSessionSection, kSessionStartKey, std::to_string(now).c_str(), kLogIni);
    return SessionStart::Started;
}

bool EndSession(int instances, long long now) {
    if (instances >= 2) return true;
    return WritePrivateProfileString(kSessionSection, kSessionEndKey, std::to_string(now).c_str(), kLogIni);
}

long long twTimeNow() {
    return static_cast<long long>(std::time(nullptr));
}
