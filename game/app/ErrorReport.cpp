#include "game/app/ErrorReport.h"

#include "game/app/AppRoot.h"
#include "game/core/AppConfig.h"
#include "game/core/CurlLibrary.h"
#include "platform/Desktop.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <chrono>
#include <filesystem>
#include <mutex>

namespace Game
{

const char* const kReportAssert = "assertmsg";
const char* const kReportDump = "dump";

namespace
{
// The report goes out while the game's window stands black and still and
// before the player is told anything, so a server that takes the connection
// and never answers may hold the player only a few seconds.
const long kConnectMilliseconds = 3000;
const std::chrono::milliseconds kStalledTime(3000); ///< a transfer that moves no byte for this long is given up
const long kTotalMilliseconds = 10000;              ///< a dump on a slow line, at the most
const long kFirstSuccessStatus = 200;
const long kLastSuccessStatus = 299;

std::mutex gSettingsMutex;
ReportSettings gSettings;
std::string gUserPath; ///< the user folder, with the logs sent with every report

ReportSettings defaultSettings(const std::string& revision)
{
    const AppConfig config;
    ReportSettings settings;
    settings.host = config.getServiceHost();
    settings.supportAddress = config.getSupportAddress();
    settings.revision = revision;
    return settings;
}

/** When the transfer last moved a byte. libcurl's own low-speed limit
    averages over the last seconds, so a server that took the report and
    went silent would still count as sending for five seconds more. */
struct StallWatch
{
    curl_off_t moved = -1; ///< bytes received and sent when last seen
    std::chrono::steady_clock::time_point lastMove;
};

/// libcurl's progress callback: ends the transfer when no byte moved for kStalledTime.
int endStalledTransfer(void* data, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent)
{
    StallWatch& watch = *static_cast<StallWatch*>(data);
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    if (received + sent != watch.moved)
    {
        watch.moved = received + sent;
        watch.lastMove = now;
        return 0;
    }
    return now - watch.lastMove > kStalledTime ? 1 : 0;
}

/// A file part; a file that is missing goes as an empty one of the same name,
/// so that the rest of the report still arrives.
void addFilePart(const CurlLibrary& curl, curl_mime* form, const char* name, const std::string& path)
{
    curl_mimepart* part = curl.mimeAddpart(form);
    curl.mimeName(part, name);
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error))
    {
        curl.mimeFiledata(part, path.c_str());
        return;
    }
    curl.mimeData(part, "", 0);
    curl.mimeFilename(part, std::filesystem::path(path).filename().string().c_str());
}

/// The game window when there is one, for the cursor.
Desktop::WindowHandle gameWindow()
{
    const AppRoot* root = AppRoot::singlePtr();
    return root ? root->getWindowHandle() : 0;
}

/// The user folder whose logs go with a report.
std::string reportedUserPath()
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    return gUserPath;
}

/// The assertion report: the text was logged; the player is told, then the report goes out.
void reportFailedAssertion(const std::string& text)
{
    Desktop::showErrorMessage(text);
    reportFailure();
}
}

void startErrorReports(const std::string& userPath, const std::string& revision)
{
    {
        std::lock_guard<std::mutex> lock(gSettingsMutex);
        gUserPath = userPath;
    }
    setReportSettings(defaultSettings(revision));
    QOR::setAssertReportHook(&reportFailedAssertion);
}

ReportSettings getReportSettings()
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    return gSettings;
}

void setReportSettings(const ReportSettings& settings)
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    gSettings = settings;
}

bool postReport(const ReportSettings& settings, const std::string& kind, const std::string& runLogPath,
                const std::string& ogreLogPath, const std::string& dumpPath)
{
    if (settings.host.empty())
        return false;
    // Loaded by the first report: most runs never send one.
    const CurlLibrary* curl = loadCurl();
    CURL* handle = curl ? curl->easyInit() : nullptr;
    if (!handle)
        return false;
    const std::string address = settings.host + "/devel/" + kind;
    curl->easySetopt(handle, CURLOPT_URL, address.c_str());
    curl->easySetopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl->easySetopt(handle, CURLOPT_CONNECTTIMEOUT_MS, kConnectMilliseconds);
    curl->easySetopt(handle, CURLOPT_TIMEOUT_MS, kTotalMilliseconds);
    StallWatch watch;
    curl->easySetopt(handle, CURLOPT_XFERINFOFUNCTION, &endStalledTransfer);
    curl->easySetopt(handle, CURLOPT_XFERINFODATA, &watch);
    curl->easySetopt(handle, CURLOPT_NOPROGRESS, 0L);

    curl_mime* form = curl->mimeInit(handle);
    curl_mimepart* revision = curl->mimeAddpart(form);
    curl->mimeName(revision, "revision");
    curl->mimeData(revision, settings.revision.c_str(), CURL_ZERO_TERMINATED);
    addFilePart(*curl, form, "runlog", runLogPath);
    addFilePart(*curl, form, "ogrelog", ogreLogPath);
    if (!dumpPath.empty())
        addFilePart(*curl, form, "dump", dumpPath);
    curl->easySetopt(handle, CURLOPT_MIMEPOST, form);

    long status = 0;
    std::string refused;
    const CURLcode result = performOnHost(*curl, handle, settings.host, nullptr, status, refused);
    curl->mimeFree(form);
    curl->easyCleanup(handle);
    return result == CURLE_OK && status >= kFirstSuccessStatus && status <= kLastSuccessStatus;
}

namespace
{
/** The text without the lines that say where in the source an error was
    thrown: those are the developers', and Run.log keeps them. */
std::string withoutThrowSites(const std::string& text)
{
    std::string told;
    std::size_t from = 0;
    for (;;)
    {
        const std::size_t at = text.find("\nThrown in ", from);
        told.append(text, from, at == std::string::npos ? std::string::npos : at - from);
        if (at == std::string::npos)
            return told;
        from = text.find('\n', at + 1);
        if (from == std::string::npos)
            return told;
    }
}
} // namespace

std::string reportOutcomeText(ReportOutcome outcome, const std::string& supportAddress, const std::string& logFolder)
{
    switch (outcome)
    {
    case RO_SENT:
        break;
    case RO_NOT_SENT:
        return "Ops! >:(, sorry! The game crashed, but it was not possible to send crash data to developers... "
               "No connection? Firewall?";
    case RO_SWITCHED_OFF:
        return "Ops! >:(, sorry! The game crashed. Sending crash data to developers is switched off: please send "
               "Run.log and Ogre.log from " +
               logFolder + " to " + supportAddress + " with what you were doing, so they could prepare update soon!";
    }
    return "Ops! >:( We are sorry - the game crashed - but useful data has been sent to developers... Send them "
           "email with additional information about context of the crash to " +
           supportAddress + " so they could prepare update soon!";
}

std::string errorOutcomeText(const std::string& error, ReportOutcome outcome, const std::string& supportAddress,
                             const std::string& logFolder)
{
    const std::string told = withoutThrowSites(error);
    switch (outcome)
    {
    case RO_SENT:
        break;
    case RO_NOT_SENT:
        return told + "\n\nThe game had to stop. It was not possible to send a report to the developers... No "
                      "connection? Firewall?";
    case RO_SWITCHED_OFF:
        return told + "\n\nThe game had to stop. If the text above does not tell you what to change, write to " +
               supportAddress + " with Run.log from " + logFolder + ".";
    }
    return told + "\n\nThe game had to stop. A report with its logs has been sent to the developers; write to " +
           supportAddress + " if you can tell them more about it.";
}

namespace
{
ReportOutcome outcomeOf(const ReportSettings& settings, bool sent)
{
    return sent ? RO_SENT : settings.host.empty() ? RO_SWITCHED_OFF : RO_NOT_SENT;
}
} // namespace

bool uploadReport(const std::string& kind, const std::string& runLogPath, const std::string& ogreLogPath,
                  const std::string& dumpPath)
{
    const ReportSettings settings = getReportSettings();
    const bool sent = postReport(settings, kind, runLogPath, ogreLogPath, dumpPath);
    Desktop::showCursor(gameWindow(), true);
    Desktop::showErrorMessage(reportOutcomeText(outcomeOf(settings, sent), settings.supportAddress,
                                                std::filesystem::path(runLogPath).parent_path().string()));
    return sent;
}

bool reportFailure()
{
    QOR::Log::flushLive();
    const std::string userPath = reportedUserPath();
    return uploadReport(kReportAssert, userPath + "Run.log", userPath + "Ogre.log", "");
}

bool reportError(const std::string& text)
{
    QOR::Log::flushLive();
    const std::string userPath = reportedUserPath();
    const ReportSettings settings = getReportSettings();
    const bool sent = postReport(settings, kReportAssert, userPath + "Run.log", userPath + "Ogre.log", "");
    Desktop::showCursor(gameWindow(), true);
    Desktop::showErrorMessage(errorOutcomeText(text, outcomeOf(settings, sent), settings.supportAddress, userPath));
    return sent;
}

bool onCrashDumpWritten(const std::string& dumpFolder, const std::string& dumpId, bool succeeded)
{
    QOR::logMessage("System", "Crash! Dump generated...", QOR::LL_SYSTEM);
    if (!succeeded)
        return true;
    uploadReport(kReportDump, dumpFolder + "Run.log", dumpFolder + "Ogre.log", dumpFolder + dumpId + ".dmp");
    return true;
}

} // namespace Game
