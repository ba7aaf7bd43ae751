#pragma once
// The simulator's one loop: the link (a TCP listener with its clients, or a serial line),
// the control channel on stdin/stdout, answers held back by faults or wire time, and the
// request log. Single-threaded on poll(); nothing blocks except short writes.

#include "DriveNode.h"
#include "Options.h"

#include <chrono>
#include <ctime>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

struct _modbus;

namespace drivesim {

class Simulator {
public:
    explicit Simulator(const Options &options);
    ~Simulator();
    Simulator(const Simulator &) = delete;
    Simulator &operator=(const Simulator &) = delete;

    // Opens the log and the link; false with error when one cannot be opened.
    bool open(std::string &error);
    // "READY tcp=PORT" and so on, valid after open().
    std::string readyLine() const;
    // Serves until SIGTERM/SIGINT or the end of stdin; the process exit code.
    int run();

    // One control line -> its answer line (without line end).
    std::string handleCommand(const std::string &line);

private:
    using Clock = std::chrono::steady_clock;

    struct Stream {
        uint64_t id = 0;
        int fd = -1;
        bool client = false;       // a TCP client: ends at its EOF, dropped by "close"
        bool dead = false;
        Bytes input;
        Clock::time_point lastInput;
        // Requests that came while the rest of an answer was kept: logged, answered once it has gone.
        std::list<Bytes> deferred;
    };
    struct PendingWrite {
        uint64_t stream = 0;
        Clock::time_point due;         // Clock::time_point::max(): kept until "release"
        Bytes bytes;
        bool rest = false;             // the rest of an answer kept by "fault hold-rest"
        Clock::time_point own;         // its own due, before it queued behind a kept write
        Clock::duration pace{};        // leaves at least this long after the write before it ("fault paced")
    };

    bool openTcp(std::string &error);
    bool openSerial(std::string &error);
    void acceptClient();
    void readStream(Stream &stream);
    void takeFrames(Stream &stream, bool pauseSeen);
    // Logs a request and answers it, or keeps it for later while the stream keeps a rest.
    void handleFrame(Stream &stream, const Bytes &frame);
    void answerRtuFrame(Stream &stream, const Bytes &frame);
    void answerMbapFrame(Stream &stream, const Bytes &frame);
    // The stream is still sending an answer whose rest is kept: it reads no request meanwhile.
    bool keepsRest(uint64_t stream) const;
    // Answers the requests kept while a rest was kept, once it has gone.
    void answerDeferred();
    Bytes answerPdu(DriveNode &node, const Bytes &pdu);
    // lead: bytes of line noise just before the answer ("fault noise-before").
    void scheduleAnswer(const Stream &stream, size_t requestLength, const Bytes &answer, const FaultSet &faults,
                        const Bytes &lead = {});
    void schedule(uint64_t stream, Clock::time_point due, Bytes bytes, bool rest = false,
                  Clock::duration pace = {});
    // A part of an answer: whole, or with "fault paced" a byte at a time, a character apart.
    void schedulePart(uint64_t stream, Clock::time_point due, const Bytes &bytes, bool rest, bool paced);
    // 11 bits at the line's baud rate.
    Clock::duration characterTime() const;
    void writeDue();
    // A byte of line noise on every stream when one is due ("fault noise").
    void sendNoise();
    // Lets every answer kept by "fault gate" and every rest kept by "fault hold-rest" leave now;
    // how many.
    int releaseKept();
    bool writeAll(int fd, const Bytes &bytes);
    void logFrame(const Bytes &frame);
    void readControl();
    int closeClients();
    void dropDeadStreams();
    // The time until the next answer is due or a frame ends; false when nothing waits.
    bool pollTimeout(timespec &timeout) const;
    Clock::duration rtuPause() const;
    DriveNode *findNode(int address);
    bool parseNodeRegister(const std::vector<std::string> &words, DriveNode *&node, long &reg, std::string &error);
    std::string tripCommand(const std::vector<std::string> &words);

    Options options_;
    std::vector<DriveNode> nodes_;
    bool lineEcho_ = false;        // "fault echo" for the whole line, also frames to absent drives
    int noiseMs_ = 0;              // "fault noise": a byte of noise every noiseMs_; 0 = off
    Clock::time_point nextNoise_;
    _modbus *modbus_ = nullptr;
    int listenFd_ = -1;
    int port_ = 0;
    int logFd_ = -1;
    std::list<Stream> streams_;
    std::vector<PendingWrite> pending_;
    uint64_t nextStreamId_ = 1;
    uint64_t requestCount_ = 0;
    std::string controlInput_;
    bool controlOpen_ = true;
    bool stopping_ = false;
    int exitCode_ = 0;
};

} // namespace drivesim
