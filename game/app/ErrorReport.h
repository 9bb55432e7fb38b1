#pragma once

#include <string>

namespace Game
{

/** Where error reports go and what they carry besides their files. The
    host and the support address come from a freshly made AppConfig (so no
    settings file can break the reporting of its own errors). */
struct ReportSettings
{
    std::string host;           ///< the report server, "http://host:port"; empty: nothing is sent
    std::string supportAddress; ///< the e-mail address players are asked to write to
    std::string revision;       ///< the build's revision number
};

/// The kinds of report: a failed assertion or an uncaught error, and a crash.
extern const char* const kReportAssert; ///< "assertmsg"
extern const char* const kReportDump;   ///< "dump"

/** Sets up error reporting for the process: the settings, the user folder
    whose "Run.log" and "Ogre.log" go with every report, and the report of
    failed assertions. Called once by main, as early as the user folder is
    known. */
void startErrorReports(const std::string& userPath, const std::string& revision);

ReportSettings getReportSettings();
void setReportSettings(const ReportSettings& settings);

/** Posts one report as a multipart form to host + "/devel/" + kind: the
    fields "revision", "runlog", "ogrelog" and, with a dump path, "dump", in
    that order. Waits for the transfer, a few seconds at the most: 3 s
    for the connection or for a byte to move, 10 s in all. True when the
    server took it (any 2xx answer). Nothing is sent without a host. */
bool postReport(const ReportSettings& settings, const std::string& kind, const std::string& runLogPath,
                const std::string& ogreLogPath, const std::string& dumpPath);

/// How a report went.
enum ReportOutcome
{
    RO_SENT,         ///< the server took it
    RO_NOT_SENT,     ///< it was tried and failed
    RO_SWITCHED_OFF, ///< no report server is set: nothing was tried
};

/** What the player is told after the report of a crash or a failed
    assertion was sent, could not be, or was not tried: then the player is
    asked to write to the support address with the logs of `logFolder`. */
std::string reportOutcomeText(ReportOutcome outcome, const std::string& supportAddress, const std::string& logFolder);
/** What the player is told when an error stopped the game (a file
    refused, say): the error's own text, which says what went wrong, without
    the place in the program's source that threw it (that stays in Run.log),
    then how the report went. Nothing calls that a crash. */
std::string errorOutcomeText(const std::string& error, ReportOutcome outcome, const std::string& supportAddress,
                             const std::string& logFolder);

/** Sends the report and tells the player how that went: shows the mouse
    cursor and the warning box. Runs on the failing thread; the caller ends
    the process afterwards. Answers whether the report was sent. */
bool uploadReport(const std::string& kind, const std::string& runLogPath, const std::string& ogreLogPath,
                  const std::string& dumpPath);

/// The "assertmsg" report of a failed assertion, told to the player as a crash.
bool reportFailure();

/** The "assertmsg" report of an error that reached main and ended the
    program: one message tells the player the error and how the report
    went (errorOutcomeText). The error was logged. */
bool reportError(const std::string& text);

/** The crash reporter's callback: logs "Crash! Dump generated..." and
    sends the "dump" report with the logs of the dump folder (the user
    folder) and the dump file. */
bool onCrashDumpWritten(const std::string& dumpFolder, const std::string& dumpId, bool succeeded);

} // namespace Game
