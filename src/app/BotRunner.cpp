/*
 * Plays the bot's planned levels and turns their results into a balance report. The number of
 * levels per skill is cut into sessions, and each session runs on an engine of its own with a
 * fresh save, frame by frame until its levels are over or the bot is stuck. With one job the
 * sessions run here in turn and may feed a trace and a story; with more, forked children share
 * them out and send each result back through a pipe as a line of JSON. Both ways give the same
 * list of results, from which the report files and the printed summary are made.
 */
#include "app/BotRunner.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>

#include "app/BalanceReport.h"
#include "app/Runtime.h"
#include "app/ScopeExit.h"
#include "app/ScriptHooks.h"
#include "app/Story.h"
#include "platform/core/Engine.h"
#include "platform/core/JsonFields.h"
#include "platform/prefs/PrefsStore.h"
#include "progression/PlayerPrefManager.h"

namespace app {
namespace {

// The outputs only a single process writes (--jobs 1).
struct SessionOutputs {
    // Neither pointer owns its target, and null means that output is not wanted.
    std::ostream* trace = nullptr;
    Story* story = nullptr;
};

// Hands each level to `onLevel` as soon as it ends, from inside the engine's frame, so the
// callback runs while the engine is still at work.
void PlaySession(const Options& options, const char* argv0, const BotSession& session,
                 const std::function<void(const BotLevelResult&)>& onLevel, const SessionOutputs& outputs) {
    // A copy, because the seed and the save path differ per session while the caller's options
    // serve them all.
    Options own = options;
    own.seed = session.seed;
    own.prefsPath = ":memory:";  // every session starts from a fresh save
    std::unique_ptr<platform::Engine> engine = BuildEngine(own, argv0, true);
    if (outputs.trace != nullptr) {
        engine->GetTrace().SetSink(outputs.trace);
    }
    // The save a player has after choosing this map's level and this gun in
    // the shop; everything else is the first run's.
    platform::PrefsStore& prefs = engine->GetPrefs();
    // The saved level number runs one ahead of the map: map 3 is saved with level 4.
    prefs.SetInt("currentMap", session.firstMap);
    // --bot-map may name the last int; its level stays there.
    prefs.SetInt("level", session.firstMap < std::numeric_limits<int>::max() ? session.firstMap + 1
                                                                             : session.firstMap);
    prefs.SetString("currentSecondaryGun", session.gun);
    // The two slots must not hold the same gun: a session testing "Classic" as the secondary takes
    // "Classic Russian" as its main gun, and any other session takes "Classic".
    prefs.SetString("currentMainGun", session.gun == "Classic" ? "Classic Russian" : "Classic");

    // Raised by the bot's callback, not by the loop below, which only watches it. The result takes
    // the value before the increment, so a session's levels are numbered from 0.
    int played = 0;
    auto* bot = engine->AddSystem(std::make_unique<BotPlayer>(
        BotSkill{session.skill}, session.seed, MakeScriptHooks(), [&](const BotLevelRecord& record) {
            onLevel(BotLevelResult{session, played++, record});
        }));
    engine->GetTrace().SetListener([&](const platform::TraceEvent& event) {
        bot->Hear(event);
        if (outputs.story != nullptr) {
            outputs.story->Hear(event);
        }
    });
    // The bot's report of a level counts in `played`, which goes before the
    // engine (and the bot it owns) does; so does the listener's `bot`.
    const ScopeExit unhook([&engine] { engine->GetTrace().SetListener(nullptr); });
    StartScene(*engine, options.startScene);
    engine->GetTrace().Flush();
    StopOnDataFailure(*engine);
    while (played < session.levels) {
        engine->Frame(options.dt);
        StopOnDataFailure(*engine);
        if (bot->Stuck(*engine)) {
            bot->CloseStuckLevel(*engine);
            break;  // the rest of the session cannot be played
        }
    }
    engine->GetTrace().Flush();
    if (outputs.trace != nullptr) {
        CheckWritten(*outputs.trace, options.traceFile, "--trace");
    }
}

// The jobs' levels, read from their pipes as they come.
class JobReader {
public:
    // The descriptor is borrowed: destroying or copying a reader does not close it, so PlayInJobs
    // closes it once at the end of the stream.
    explicit JobReader(int fd) : _fd(fd) {}
    int Fd() const { return _fd; }
    // Reads what is there; false at the end of the stream.
    bool Read(std::vector<std::string>& lines) {
        char buffer[4096];
        const ssize_t n = read(_fd, buffer, sizeof buffer);
        // An interrupted read counts as "still open" with no lines; the next poll reports the pipe
        // again.
        if (n < 0 && errno == EINTR) {
            return true;
        }
        if (n <= 0) {
            return false;
        }
        _partial.append(buffer, static_cast<std::size_t>(n));
        // A read may end in the middle of a line, so the tail waits for the next one: with "ab"
        // held, the arrival of "c\nde" yields "abc" and keeps "de".
        for (std::size_t end; (end = _partial.find('\n')) != std::string::npos;) {
            lines.push_back(_partial.substr(0, end));
            _partial.erase(0, end + 1);
        }
        return true;
    }

private:
    int _fd;
    std::string _partial;
};

// A pipe may take only part of the text at once, so the rest is offered again until all of it has
// gone; the reader depends on whole lines.
void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            _exit(1);  // the runner has gone
        }
        done += static_cast<std::size_t>(n);
    }
}

// Levels done, passes and the time left, on one line rewritten in place.
class Progress {
public:
    Progress(bool shown, int total)
        : _shown(shown), _total(total), _start(std::chrono::steady_clock::now()) {}
    void Level(bool passed) {
        ++_done;
        _passed += passed ? 1 : 0;
        if (!_shown) {
            return;
        }
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
        // Mean time per finished level times the levels left: 20 of 80 done in 60 s gives 60 / 20
        // * 60 = 180 s. The time is wall clock, so jobs running side by side are already counted
        // in.
        const double left = _done > 0 ? elapsed / _done * std::max(0, _total - _done) : 0.0;
        // The carriage return goes back to the start of the line, and the trailing spaces cover
        // what a longer earlier text left behind.
        std::fprintf(stderr, "\rbot: %d/%d levels, %d passed, about %.0f s left   ", _done, _total, _passed,
                     left);
        std::fflush(stderr);
    }
    void Finish() {
        if (_shown) {
            std::fprintf(stderr, "\n");
        }
    }

private:
    bool _shown;
    int _total;
    int _done = 0;
    int _passed = 0;
    std::chrono::steady_clock::time_point _start;
};

// Forks the children, gathers their lines until every pipe has ended, then reaps them. A failure
// in one job is thrown only after that, so the others play on to their end. The results stand in
// order of arrival, which can differ from run to run.
std::vector<BotLevelResult> PlayInJobs(const Options& options, const char* argv0,
                                       const std::vector<BotSession>& sessions, Progress& progress) {
    std::vector<BotLevelResult> results;
    // Never more jobs than sessions, so each child has at least one to play: 8 jobs for 3 sessions
    // start 3 children.
    const int jobs = std::min<int>(options.jobs, static_cast<int>(sessions.size()));
    std::vector<JobReader> readers;
    std::vector<pid_t> children;
    // Text still buffered at the fork would be copied into each child and printed again when the
    // child flushes.
    std::cout.flush();
    std::cerr.flush();
    for (int job = 0; job < jobs; ++job) {
        int fds[2];
        if (pipe(fds) != 0) {
            throw std::runtime_error(std::string("cannot make a pipe for a job: ") + std::strerror(errno));
        }
        const pid_t pid = fork();
        if (pid < 0) {
            throw std::runtime_error(std::string("cannot start a job: ") + std::strerror(errno));
        }
        if (pid == 0) {
            close(fds[0]);
            // A child inherits the read ends of the jobs started before it and has no use for
            // them.
            for (const JobReader& other : readers) {
                close(other.Fd());
            }
            int status = 0;
            try {
                // Sessions are dealt out in strides: with 3 jobs and 8 sessions, job 1 plays 1, 4
                // and 7. As the plan lists them skill by skill, this mixes the skills over the
                // jobs.
                for (std::size_t i = static_cast<std::size_t>(job); i < sessions.size();
                     i += static_cast<std::size_t>(jobs)) {
                    PlaySession(options, argv0, sessions[i],
                                [&](const BotLevelResult& result) {
                                    WriteAll(fds[1], platform::JsonText(LevelResultJson(result)) + "\n");
                                },
                                {});
                }
            } catch (const std::exception& e) {
                // An exception cannot cross to the parent process, so its text goes as a line of
                // its own, with a flag telling whether the parent should throw it again as a
                // UsageError.
                WriteAll(fds[1], platform::JsonText(nlohmann::json{
                                     {"error", e.what()},
                                     {"usage", dynamic_cast<const UsageError*>(&e) != nullptr}}) +
                                     "\n");
                status = 2;
            }
            close(fds[1]);
            // `_exit` leaves without flushing stdio or running the exit handlers and destructors
            // copied from the parent, so the flush is done by hand.
            std::fflush(nullptr);
            _exit(status);
        }
        // The parent must drop its write end before the next fork. While any process holds it
        // open, the pipe never reaches its end and the loop below would wait forever.
        close(fds[1]);
        readers.emplace_back(fds[0]);
        children.push_back(pid);
    }
    std::optional<std::string> failure;
    bool usage = false;
    std::vector<bool> open(readers.size(), true);
    while (std::find(open.begin(), open.end(), true) != open.end()) {
        // Only open pipes are polled, so positions shift; `which` leads back to the reader. With
        // readers 0 and 2 open, polled[1] belongs to reader 2.
        std::vector<pollfd> polled;
        std::vector<std::size_t> which;
        for (std::size_t i = 0; i < readers.size(); ++i) {
            if (open[i]) {
                polled.push_back({readers[i].Fd(), POLLIN, 0});
                which.push_back(i);
            }
        }
        if (poll(polled.data(), polled.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error(std::string("cannot wait for the jobs: ") + std::strerror(errno));
        }
        for (std::size_t p = 0; p < polled.size(); ++p) {
            // Any event counts, not just POLLIN: a hang-up with no data left is what lets Read
            // find the end of the stream.
            if (polled[p].revents == 0) {
                continue;
            }
            std::vector<std::string> lines;
            const std::size_t i = which[p];
            if (!readers[i].Read(lines)) {
                open[i] = false;
                close(readers[i].Fd());
            }
            for (const std::string& line : lines) {
                const nlohmann::json json = nlohmann::json::parse(line);
                if (json.contains("error")) {
                    // The first message is kept, while a single usage error among the jobs is
                    // enough to make the whole failure one.
                    failure = failure.value_or(json["error"].get<std::string>());
                    usage = usage || json.value("usage", false);
                    continue;
                }
                results.push_back(LevelResultFromJson(json));
                progress.Level(results.back().record.passed);
            }
        }
    }
    for (const pid_t pid : children) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // Catches a child that died without sending an error line, by a signal for instance. A
        // message already received says more and is left as it is.
        if (!failure && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            failure = "a job ended without finishing its levels";
        }
    }
    if (failure) {
        if (usage) {
            throw UsageError(*failure);
        }
        throw std::runtime_error(*failure);
    }
    return results;
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        throw UsageError("--report: cannot write " + path);
    }
    out << text;
    // Flushed before the check, since a full disk may show only when the buffer is written out.
    out.flush();
    if (!out) {
        throw UsageError("--report: could not write all of " + path);
    }
}

}  // namespace

// Seed, first map and gun depend on the session's index within its skill, not on the skill, so
// every skill meets the same series of games and the results can be compared. Without a level
// count the plan is empty.
std::vector<BotSession> PlanBotSessions(const Options& options) {
    const std::vector<double> skills =
        options.botSkills.empty() ? std::vector<double>{0.0, 0.5, 1.0} : options.botSkills;
    const int levels = options.levels.value_or(0);
    const std::uint64_t seed = options.seed.value_or(1);
    const auto& guns = game::PlayerPrefManager::kGunNames;
    std::vector<BotSession> sessions;
    for (std::size_t k = 0; k < skills.size(); ++k) {
        // The last session takes what remains: were kBotSessionLevels 10, 25 levels would make
        // sessions of 10, 10 and 5.
        for (int i = 0, left = levels; left > 0; ++i, left -= kBotSessionLevels) {
            BotSession session;
            session.skillIndex = static_cast<int>(k);
            session.skill = skills[k];
            session.index = i;
            // Wraps past 2^64 - 1 as the seeds of any run do.
            session.seed = seed + static_cast<std::uint64_t>(i);
            // Maps and guns each cycle at their own length, so a map meets different guns as the
            // index grows, unless the two lengths are equal. A map or gun named in the options
            // holds for all sessions.
            session.firstMap = options.botMap.value_or(i % kBotMapCount);
            session.gun =
                options.botGun.empty() ? guns[static_cast<std::size_t>(i) % guns.size()] : options.botGun;
            session.levels = std::min(left, kBotSessionLevels);
            sessions.push_back(session);
        }
    }
    return sessions;
}

// Plays one session for a caller that wants just the results, with neither trace nor story.
void PlayBotSession(const Options& options, const char* argv0, const BotSession& session,
                    const std::function<void(const BotLevelResult&)>& onLevel) {
    PlaySession(options, argv0, session, onLevel, {});
}

int RunBot(const Options& options, const char* argv0, std::ostream& err) {
    return ExitStatusOf(err, [&]() -> int {
        const std::vector<BotSession> sessions = PlanBotSessions(options);
        int total = 0;
        for (const BotSession& session : sessions) {
            total += session.levels;
        }
        // Shown only on a terminal, as the rewritten line would pile up in a redirected log.
        Progress progress(options.logLevel != "off" && isatty(STDERR_FILENO) != 0, total);
        std::vector<BotLevelResult> results;
        if (options.jobs <= 1) {
            std::unique_ptr<std::ostream> traceFile;
            SessionOutputs outputs;
            if (!options.traceFile.empty()) {
                traceFile = OpenOutput(options.traceFile, "--trace");
                // A null stream from OpenOutput stands for standard output.
                outputs.trace = traceFile ? traceFile.get() : &std::cout;
            }
            // Lives outside the loop because `outputs` keeps a bare pointer to it; one story, like
            // one trace, runs through all the sessions.
            std::optional<Story> story;
            if (options.story) {
                story.emplace(std::cout);
                outputs.story = &*story;
            }
            for (const BotSession& session : sessions) {
                PlaySession(
                    options, argv0, session,
                    [&](const BotLevelResult& result) {
                        // Through the jobs' own JSON, so that a level is told with
                        // the same rounding whoever played it.
                        results.push_back(LevelResultFromJson(LevelResultJson(result)));
                        progress.Level(result.record.passed);
                    },
                    outputs);
            }
        } else {
            results = PlayInJobs(options, argv0, sessions, progress);
        }
        // Ends the progress line before the summary is printed.
        progress.Finish();
        const nlohmann::ordered_json report = MakeBalanceReport(results, options);
        if (!options.reportPath.empty()) {
            WriteFile(options.reportPath + ".json", platform::JsonText(report, 2) + "\n");
            WriteFile(options.reportPath + ".html", BalanceReportPage(report));
        }
        // A trace sent to "-" and the story both use standard output, so the summary stays out of
        // their way.
        if (options.traceFile != "-" && !options.story) {
            const auto& t = report["total"];
            // The figures are printed as the report holds them, not worked out again, so they
            // agree with the files.
            std::cout << "bot: " << t["levels"].dump() << " levels, " << t["passed"].dump() << " passed ("
                      << t["passRate"].dump() << " %)\n";
            for (const auto& skill : report["bySkill"]) {
                std::cout << "  skill " << skill["skill"].dump() << ": " << skill["passed"].dump() << "/"
                          << skill["levels"].dump() << " passed, " << skill["meanSeconds"].dump()
                          << " s a level, " << skill["meanEscapes"].dump() << " escapes, "
                          << skill["meanMistakes"].dump() << " mistakes a level\n";
            }
        }
        return 0;
    });
}

}  // namespace app
