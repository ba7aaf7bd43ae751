/*
 * Simulates drives that answer Modbus requests over a TCP listener (plain Modbus TCP, or RTU
 * frames carried over TCP) or over a serial line, all in one poll loop. Bytes read from each
 * stream are cut into frames: by the MBAP length on Modbus TCP, otherwise by the RTU request
 * length or a pause on the line. Each frame is logged and answered by the addressed DriveNode,
 * shaped by that node's fault settings. Answers are not written at once: they join pending_ with a
 * due time, in order per stream, and writeDue sends what has come due, while gated or held-back
 * parts wait at time_point::max() until "release". Stdin carries one control command per line,
 * each answered on stdout. A signal, the end of stdin or a closed serial line ends the loop.
 */
#include "Simulator.h"

#include "Words.h"

#include <modbus.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace drivesim {

namespace {

// Modbus exception code used on TCP when no configured drive has the request's unit identifier.
constexpr uint8_t GatewayTargetFailedToRespond = 11;
constexpr int StopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Signals end the loop through a pipe, so that poll() wakes and nothing races.
int g_signalPipe[2] = {-1, -1};

// Uses only write(), which may be called from a handler. The pipe is nonblocking, so a full pipe
// drops the byte instead of stalling, and a byte already waiting still wakes poll.
void OnStopSignal(int)
{
    const char byte = 1;
    const ssize_t ignored = ::write(g_signalPipe[1], &byte, 1);
    (void)ignored;
}

void InstallSignalHandlers()
{
    // The pipe is made once. On failure both ends stay -1: poll() ignores a negative descriptor,
    // and the handler's write fails.
    if (g_signalPipe[0] < 0 && ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        g_signalPipe[0] = g_signalPipe[1] = -1;
    // sa_flags stay zero, so there is no SA_RESTART. A signal makes ppoll fail with EINTR; run()
    // retries, and the retry finds the byte the handler already wrote.
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : StopSignals)
        sigaction(signal, &action, nullptr);
    // A write to a client that has gone then fails with EPIPE instead of ending the process.
    // writeAll reports the failure and the client is marked dead.
    std::signal(SIGPIPE, SIG_IGN);
}

// Retries on EINTR and on short writes; any other error or a zero-byte write silently drops the
// rest of the line.
void WriteLine(int fd, const std::string &line)
{
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

// Address 255 wraps to 0 through uint8_t.
uint8_t OtherAddress(uint8_t address)
{
    return uint8_t(address + 1);
}

} // namespace

// One node per spec, in command-line order. findNode returns the first match, so only the first of
// two nodes with the same address ever answers.
Simulator::Simulator(const Options &options) : options_(options)
{
    for (const NodeSpec &spec : options_.nodes)
        nodes_.push_back(MakeDriveNode(spec.address, spec.model, spec.version));
}

// Only client sockets are closed here. The serial stream's descriptor belongs to the libmodbus
// context and is closed by modbus_close.
Simulator::~Simulator()
{
    for (Stream &stream : streams_) {
        if (stream.client)
            ::close(stream.fd);
    }
    if (listenFd_ >= 0)
        ::close(listenFd_);
    if (modbus_) {
        if (options_.transport == Transport::RtuSerial)
            modbus_close(modbus_);
        modbus_free(modbus_);
    }
    if (logFd_ >= 0)
        ::close(logFd_);
}

bool Simulator::open(std::string &error)
{
    if (!options_.logFile.empty()) {
        logFd_ = ::open(options_.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (logFd_ < 0) {
            error = "cannot open log " + options_.logFile + ": " + std::strerror(errno);
            return false;
        }
    }
    InstallSignalHandlers();
    // The kernel's default timer slack (50 us) would be added to every held-back answer.
    if (options_.wireTime)
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    // RtuOverTcp is opened like Tcp; only the framing in takeFrames and the answer path differ.
    return options_.transport == Transport::RtuSerial ? openSerial(error) : openTcp(error);
}

bool Simulator::openTcp(std::string &error)
{
    // Listens on loopback only. Port 0 lets the kernel choose a port, which is read back below.
    modbus_ = modbus_new_tcp("127.0.0.1", options_.port);
    if (!modbus_) {
        error = std::string("cannot set up TCP: ") + modbus_strerror(errno);
        return false;
    }
    listenFd_ = modbus_tcp_listen(modbus_, 8);
    if (listenFd_ < 0) {
        error = "cannot listen on port " + std::to_string(options_.port) + ": " + modbus_strerror(errno);
        return false;
    }
    sockaddr_in address {};
    socklen_t length = sizeof address;
    // Reads the port that was actually bound. For example, with port 0 it is the kernel's choice,
    // and readyLine reports it.
    if (::getsockname(listenFd_, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        error = std::string("cannot read the listening port: ") + std::strerror(errno);
        return false;
    }
    port_ = ntohs(address.sin_port);
    return true;
}

bool Simulator::openSerial(std::string &error)
{
    modbus_ = modbus_new_rtu(options_.device.c_str(), options_.baud, options_.parity, options_.dataBits,
                             options_.stopBits);
    if (!modbus_) {
        error = std::string("cannot set up ") + options_.device + ": " + modbus_strerror(errno);
        return false;
    }
    if (modbus_connect(modbus_) != 0) {
        error = std::string("cannot open ") + options_.device + ": " + modbus_strerror(errno);
        return false;
    }
    // The serial line is a stream with client false. Its EOF stops the simulator instead of
    // dropping the stream, and "close" leaves it open.
    Stream line;
    line.id = nextStreamId_++;
    line.fd = modbus_get_socket(modbus_);
    ::fcntl(line.fd, F_SETFL, ::fcntl(line.fd, F_GETFL) | O_NONBLOCK);
    streams_.push_back(line);
    return true;
}

std::string Simulator::readyLine() const
{
    switch (options_.transport) {
    case Transport::Tcp:
        return "READY tcp=" + std::to_string(port_);
    case Transport::RtuOverTcp:
        return "READY rtu-over-tcp=" + std::to_string(port_);
    default:
        // Reached for RtuSerial, the only transport that gets here after a successful open().
        return "READY rtu=" + options_.device;
    }
}

int Simulator::run()
{
    WriteLine(STDOUT_FILENO, readyLine());
    while (!stopping_) {
        // The poll set is rebuilt every pass in a fixed order: 0 the signal pipe, 1 stdin (-1
        // after its EOF), 2 the listener (-1 on a serial line), then the streams in list order.
        // The indexing below relies on this order.
        std::vector<pollfd> fds;
        fds.push_back({g_signalPipe[0], POLLIN, 0});
        fds.push_back({controlOpen_ ? STDIN_FILENO : -1, POLLIN, 0});
        fds.push_back({listenFd_, POLLIN, 0});
        for (const Stream &stream : streams_)
            fds.push_back({stream.fd, POLLIN, 0});

        timespec timeout{};
        // When nothing waits, ppoll gets a null timeout and blocks until an event arrives.
        const bool bounded = pollTimeout(timeout);
        if (::ppoll(fds.data(), fds.size(), bounded ? &timeout : nullptr, nullptr) < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "k730-drivesim: poll: %s\n", std::strerror(errno));
            return 1;
        }
        // Any signal ends the loop at once; pending writes are not flushed.
        if (fds[0].revents)
            break;
        // The link before the control channel: a request sent before a control line is
        // handled before it.
        size_t index = 3;
        // streams_ has not changed since the poll set was built, so index 3 onward still matches
        // the streams.
        for (Stream &stream : streams_) {
            if (fds[index++].revents)
                readStream(stream);
        }
        const Clock::time_point now = Clock::now();
        // Every stream with buffered input is checked, not only the readable ones, so that an RTU
        // frame of unknown length is cut once the pause has passed; pollTimeout wakes the loop for
        // that moment.
        for (Stream &stream : streams_) {
            if (!stream.input.empty() && !stream.dead)
                takeFrames(stream, now - stream.lastInput >= rtuPause());
        }
        // Accepted after the reads, so the new stream is appended behind the ones whose poll
        // entries were just read.
        if (fds[2].revents)
            acceptClient();
        if (fds[1].revents)
            readControl();
        // Order matters: due writes go first, then deferred requests are answered, noise falls
        // between frames, and dead streams go last, after all loop work that uses them.
        writeDue();
        answerDeferred();
        sendNoise();
        dropDeadStreams();
    }
    return exitCode_;
}

void Simulator::acceptClient()
{
    // TCP_NODELAY makes small answers, split parts and paced bytes leave at their scheduled times
    // instead of being merged into one segment.
    const int fd = modbus_tcp_accept(modbus_, &listenFd_);
    if (fd < 0)
        return;
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    Stream client;
    client.id = nextStreamId_++;
    client.fd = fd;
    client.client = true;
    streams_.push_back(client);
}

void Simulator::readStream(Stream &stream)
{
    uint8_t buffer[4096];
    // EINTR and EAGAIN leave the stream as it is. A zero read or any other error ends it.
    const ssize_t n = ::read(stream.fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0) {
        if (stream.client) {
            stream.dead = true;
        } else {
            // The other end of the line is gone (the pty pair ended): nothing left to serve.
            std::fprintf(stderr, "k730-drivesim: %s closed\n", options_.device.c_str());
            exitCode_ = 1;
            stopping_ = true;
        }
        return;
    }
    stream.input.insert(stream.input.end(), buffer, buffer + n);
    // lastInput is where the RTU pause is measured from.
    stream.lastInput = Clock::now();
}

void Simulator::takeFrames(Stream &stream, bool pauseSeen)
{
    Bytes &input = stream.input;
    while (!input.empty() && !stream.dead) {
        if (options_.transport == Transport::Tcp) {
            // As used here, a negative length means the bytes are not Modbus TCP, and 0 means the
            // length is not yet known.
            const int length = MbapFrameLength(input.data(), input.size());
            if (length < 0) {
                stream.dead = true;              // not Modbus TCP: give up the connection
                return;
            }
            if (length == 0 || input.size() < size_t(length))
                return;
            const Bytes frame(input.begin(), input.begin() + length);
            input.erase(input.begin(), input.begin() + length);
            handleFrame(stream, frame);
            continue;
        }
        // A known length cuts exactly that many bytes. Otherwise all buffered bytes are taken once
        // the pause has been seen. Example: length 8 with 12 bytes buffered takes 8 and loops; the
        // 4 left wait for more bytes or, when a pause was already seen, are taken as one frame.
        const int length = RtuRequestLength(input.data(), input.size());
        size_t take = 0;
        if (length > 0 && input.size() >= size_t(length))
            take = size_t(length);
        else if (pauseSeen)
            take = input.size();                 // unknown or short frame: it ended at the pause
        if (take == 0)
            return;
        const Bytes frame(input.begin(), input.begin() + long(take));
        input.erase(input.begin(), input.begin() + long(take));
        handleFrame(stream, frame);
    }
}

void Simulator::handleFrame(Stream &stream, const Bytes &frame)
{
    // Every request is logged and counted when it arrives, even if its answer is deferred.
    logFrame(frame);
    // Also defers while earlier requests are still deferred, so later requests cannot overtake
    // them.
    if (keepsRest(stream.id) || !stream.deferred.empty()) {
        stream.deferred.push_back(frame);
        return;
    }
    if (options_.transport == Transport::Tcp)
        answerMbapFrame(stream, frame);
    else
        answerRtuFrame(stream, frame);
}

bool Simulator::keepsRest(uint64_t stream) const
{
    return std::any_of(pending_.begin(), pending_.end(),
                       [stream](const PendingWrite &write) { return write.stream == stream && write.rest; });
}

// Runs each loop pass and after each control line. Calling writeDue after each answer sends that
// answer's due part before the next request is taken. An answer that keeps a rest makes keepsRest
// true and stops this loop.
void Simulator::answerDeferred()
{
    for (Stream &stream : streams_) {
        while (!stream.dead && !stream.deferred.empty() && !keepsRest(stream.id)) {
            const Bytes frame = stream.deferred.front();
            stream.deferred.pop_front();
            if (options_.transport == Transport::Tcp)
                answerMbapFrame(stream, frame);
            else
                answerRtuFrame(stream, frame);
            writeDue();
        }
    }
}

// Precedence: a fixed PDU, then a PDU for a matching request, then an exception code, then the
// real handler. Only the real handler acts on the drive's state.
Bytes Simulator::answerPdu(DriveNode &node, const Bytes &pdu)
{
    if (!node.faults.pdu.empty())
        return node.faults.pdu;
    if (node.faults.pduAtFor(pdu))
        return node.faults.pduAt;
    if (node.faults.exceptionCode)
        return ExceptionPdu(pdu[0], uint8_t(node.faults.exceptionCode));
    return HandleRequestPdu(node, pdu);
}

void Simulator::answerRtuFrame(Stream &stream, const Bytes &frame)
{
    // The CRC is checked in both byte orders. A frame matching neither is dropped without echo,
    // answer or broadcast.
    const CrcOrder order = CheckCrc(frame);
    if (order == CrcOrder::Bad)
        return;
    const uint8_t address = frame[0];
    // The PDU lies between the one-byte address and the two-byte CRC.
    const Bytes pdu(frame.begin() + 1, frame.end() - 2);
    DriveNode *node = findNode(address);
    // The echo is scheduled before the answer, and schedule keeps per-stream order, so the echo
    // always leaves first.
    if (lineEcho_ || (node && node->faults.echo))
        schedule(stream.id, Clock::now(), frame);
    // Each drive's handler runs on a broadcast and its response is discarded; fault settings are
    // not applied.
    if (address == 0) {                          // broadcast: every drive acts, none answers
        for (DriveNode &each : nodes_)
            HandleRequestPdu(each, pdu);
        return;
    }
    // On RTU an address with no drive gets no answer, whereas TCP answers it with a gateway
    // exception.
    if (!node || node->faults.silentFor(pdu) || !node->faults.takeAnswer())
        return;
    const FaultSet &faults = node->faults;
    // raw replaces the whole answer frame: no address or CRC is added. Stale bytes, delay, split
    // and gate still apply.
    if (!faults.raw.empty())
        return scheduleAnswer(stream, frame.size(), faults.raw, faults);
    const Bytes lead = node->faults.takeNoiseBefore() ? Bytes{uint8_t(faults.noiseBefore)} : Bytes{};
    Bytes answer{faults.wrongAddress ? OtherAddress(address) : address};
    const Bytes response = answerPdu(*node, pdu);
    answer.insert(answer.end(), response.begin(), response.end());
    // The answer uses the request's CRC byte order, and swappedCrc flips it. For example, a
    // swapped request with swappedCrc set gets the normal order.
    AppendCrc(answer, (order == CrcOrder::Swapped) != faults.swappedCrc);
    if (faults.badCrc) {
        // Inverting both bytes of a correct CRC always yields a wrong one.
        answer[answer.size() - 2] ^= 0xFF;
        answer[answer.size() - 1] ^= 0xFF;
    }
    scheduleAnswer(stream, frame.size(), answer, faults, lead);
}

void Simulator::answerMbapFrame(Stream &stream, const Bytes &frame)
{
    // Bytes 0-1 are the transaction id, 2-3 the protocol id, 4-5 the length, 6 the unit, then the
    // PDU.
    if (WordAt(&frame[2]) != 0)                   // not the Modbus protocol identifier
        return;
    const uint8_t unit = frame[6];
    const Bytes pdu(frame.begin() + long(MbapHeaderLength), frame.end());
    DriveNode *node = findNode(unit);
    if (lineEcho_ || (node && node->faults.echo))
        schedule(stream.id, Clock::now(), frame);
    // An absent unit gets the default faults, so its exception answer leaves without delay, split
    // or hold.
    const FaultSet noFaults;
    if (node && (node->faults.silentFor(pdu) || !node->faults.takeAnswer()))
        return;
    const FaultSet &faults = node ? node->faults : noFaults;
    if (!faults.raw.empty())
        return scheduleAnswer(stream, frame.size(), faults.raw, faults);
    const Bytes response = node ? answerPdu(*node, pdu) : ExceptionPdu(pdu[0], GatewayTargetFailedToRespond);
    Bytes answer(frame.begin(), frame.begin() + 4);  // transaction and protocol identifier
    // The MBAP length counts the unit byte plus the PDU; a 5-byte response gives 6.
    AppendWord(answer, uint16_t(response.size() + 1));
    answer.push_back(faults.wrongAddress ? OtherAddress(unit) : unit);
    answer.insert(answer.end(), response.begin(), response.end());
    scheduleAnswer(stream, frame.size(), answer, faults);
}

// The answer is the lead, then any stale bytes, then the answer itself. When wireTime is set, the
// request and the whole answer add 11 bits per byte. Example: an 8-byte request and a 7-byte
// answer at 19200 baud add 15*11*1000000/19200 = 8593 us.
void Simulator::scheduleAnswer(const Stream &stream, size_t requestLength, const Bytes &answerOnly,
                               const FaultSet &faults, const Bytes &lead)
{
    Bytes answer = lead;
    answer.insert(answer.end(), faults.stale.begin(), faults.stale.end());
    answer.insert(answer.end(), answerOnly.begin(), answerOnly.end());
    Clock::time_point due = Clock::now() + std::chrono::milliseconds(faults.delayMs);
    if (options_.wireTime)
        due += std::chrono::microseconds((requestLength + answer.size()) * 11 * 1000000 / size_t(options_.baud));
    // A gated answer is kept whole until "release"; split and hold-rest are ignored for it.
    if (faults.gate)
        due = Clock::time_point::max();
    const Bytes::iterator begin = answer.begin();
    const size_t held = size_t(faults.holdRestBytes);
    // hold-rest comes before split. Example: held 3 of an 8-byte answer sends 3 bytes when due and
    // keeps 5 as the rest.
    if (held > 0 && held < answer.size() && !faults.gate) {
        schedulePart(stream.id, due, Bytes(begin, begin + long(held)), false, faults.paced);
        schedulePart(stream.id, Clock::time_point::max(), Bytes(begin + long(held), answer.end()), true, faults.paced);
        return;
    }
    const size_t split = size_t(faults.splitBytes);
    if (split > 0 && split < answer.size() && !faults.gate) {
        schedulePart(stream.id, due, Bytes(begin, begin + long(split)), false, faults.paced);
        // The second part is due splitMs after the first part's due time.
        schedulePart(stream.id, due + std::chrono::milliseconds(faults.splitMs), Bytes(begin + long(split), answer.end()),
                     false, faults.paced);
    } else {
        schedulePart(stream.id, due, answer, false, faults.paced);
    }
}

// Paced bytes are separate writes. The first gets no pace, so it queues directly behind the
// stream's earlier writes. Each later byte gets one character time after the byte before it.
void Simulator::schedulePart(uint64_t stream, Clock::time_point due, const Bytes &bytes, bool rest, bool paced)
{
    if (!paced || bytes.size() < 2)
        return schedule(stream, due, bytes, rest);
    // As a serial adapter hands a frame over: each byte once the line has carried it.
    for (size_t i = 0; i < bytes.size(); ++i)
        schedule(stream, due, Bytes{bytes[i]}, rest, i == 0 ? Clock::duration{} : characterTime());
}

Simulator::Clock::duration Simulator::characterTime() const
{
    // For example, 19200 baud gives 11000000/19200 = 572 us, truncated.
    return std::chrono::microseconds(11 * 1000000LL / options_.baud);
}

void Simulator::schedule(uint64_t stream, Clock::time_point due, Bytes bytes, bool rest, Clock::duration pace)
{
    // Bytes of one stream leave in the order they were scheduled, a paced byte a character after
    // the one before it.
    const Clock::time_point own = due;
    // The due time is raised to the stream's latest due plus pace. If that latest write is kept
    // (max), this write is kept too. own keeps the original due so releaseKept can restore it.
    for (const PendingWrite &write : pending_) {
        if (write.stream == stream)
            due = std::max(due, write.due == Clock::time_point::max() ? write.due : write.due + pace);
    }
    pending_.push_back({stream, due, std::move(bytes), rest, own, pace});
}

// Entries are sent in pending_ order, and per-stream due times never decrease in that order. A
// failed write kills a client stream; on the serial line the bytes are just dropped. The entry is
// erased either way, even when its stream is gone.
void Simulator::writeDue()
{
    const Clock::time_point now = Clock::now();
    for (auto write = pending_.begin(); write != pending_.end();) {
        if (write->due > now) {
            ++write;
            continue;
        }
        auto stream = std::find_if(streams_.begin(), streams_.end(), [&](const Stream &s) { return s.id == write->stream; });
        if (stream != streams_.end() && !stream->dead && !writeAll(stream->fd, write->bytes) && stream->client)
            stream->dead = true;
        write = pending_.erase(write);
    }
}

void Simulator::sendNoise()
{
    const Clock::time_point now = Clock::now();
    // nextNoise_ is counted from the pass that sent the byte, so a late pass pushes the next byte
    // later too.
    if (noiseMs_ <= 0 || now < nextNoise_)
        return;
    // Between the frames the simulator writes, never inside one. A line nobody reads fills up:
    // its noise is dropped rather than waited for.
    const uint8_t noise = 0xFF;
    for (Stream &stream : streams_) {
        if (!stream.dead) {
            const ssize_t ignored = ::write(stream.fd, &noise, 1);
            (void)ignored;
        }
    }
    nextNoise_ = now + std::chrono::milliseconds(noiseMs_);
}

// Walks pending_ in order, tracking each stream's latest due. A kept write gets its own due, or
// now if that has passed; it never leaves before the previous write of its stream plus its pace.
// Example: a write that queued behind a gate with its own due at now+20 ms leaves at now+20 ms.
// Clearing rest ends keepsRest, so answerDeferred resumes.
int Simulator::releaseKept()
{
    // The answer leaves as if it had just been made; what a stream scheduled behind it follows,
    // each once its own time (a delay, wire time) has come, in order.
    int released = 0;
    const Clock::time_point now = Clock::now();
    std::vector<std::pair<uint64_t, Clock::time_point>> latest; // per stream
    for (PendingWrite &write : pending_) {
        auto last = std::find_if(latest.begin(), latest.end(), [&](const auto &l) { return l.first == write.stream; });
        if (last == latest.end())
            last = latest.insert(latest.end(), {write.stream, Clock::time_point::min()});
        if (write.due == Clock::time_point::max()) {
            const Clock::time_point own = write.own == Clock::time_point::max() ? now : std::max(now, write.own);
            const Clock::time_point after =
                last->second == Clock::time_point::min() ? last->second : last->second + write.pace;
            write.due = std::max(own, after);
            write.rest = false;
            // A paced answer's bytes after its first are not answers of their own.
            released += write.pace == Clock::duration{} ? 1 : 0;
        }
        last->second = std::max(last->second, write.due);
    }
    return released;
}

// The one place the loop can block: up to one second per EAGAIN wait for the socket to become
// writable. A timeout or error returns false.
bool Simulator::writeAll(int fd, const Bytes &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd out{fd, POLLOUT, 0};
            if (::poll(&out, 1, 1000) <= 0)
                return false;
        } else if (!(n < 0 && errno == EINTR)) {
            return false;
        }
    }
    return true;
}

void Simulator::logFrame(const Bytes &frame)
{
    // Counts every request frame, including deferred and unanswered ones; "requests" reports this
    // count.
    ++requestCount_;
    if (logFd_ >= 0)
        WriteLine(logFd_, HexLine(frame));
}

void Simulator::readControl()
{
    char buffer[1024];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0) {                                // the test that started us is gone
        controlOpen_ = false;
        stopping_ = true;
        return;
    }
    // A partial line waits in controlInput_ until its newline arrives. Several lines from one read
    // are handled in order.
    controlInput_.append(buffer, size_t(n));
    size_t end;
    while ((end = controlInput_.find('\n')) != std::string::npos) {
        const std::string line = controlInput_.substr(0, end);
        controlInput_.erase(0, end + 1);
        const std::string reply = handleCommand(line);
        // What the command let go is on the link before its answer line ("release").
        writeDue();
        answerDeferred();
        WriteLine(STDOUT_FILENO, reply);
    }
}

// Only TCP clients are closed, and they are dropped at once; the count goes into the "close"
// answer.
int Simulator::closeClients()
{
    int closed = 0;
    for (Stream &stream : streams_) {
        if (stream.client && !stream.dead) {
            stream.dead = true;
            ++closed;
        }
    }
    dropDeadStreams();
    return closed;
}

void Simulator::dropDeadStreams()
{
    for (auto stream = streams_.begin(); stream != streams_.end();) {
        if (!stream->dead) {
            ++stream;
            continue;
        }
        const uint64_t id = stream->id;
        // The stream's pending writes are discarded with it; its deferred requests go with the
        // Stream.
        std::erase_if(pending_, [id](const PendingWrite &write) { return write.stream == id; });
        ::close(stream->fd);
        stream = streams_.erase(stream);
    }
}

Simulator::Clock::duration Simulator::rtuPause() const
{
    // A frame ends at a pause on the line; a pty or socket has no character timing, so
    // the pause is generous: 50 ms, or four characters at slow baud rates.
    const auto characters = std::chrono::microseconds(4 * 11 * 1000000LL / options_.baud);
    return std::max<Clock::duration>(std::chrono::milliseconds(50), characters);
}

bool Simulator::pollTimeout(timespec &timeout) const
{
    // Kept writes have a due of max, so if only kept writes wait this returns false and ppoll
    // waits indefinitely.
    Clock::time_point next = Clock::time_point::max();
    for (const PendingWrite &write : pending_)
        next = std::min(next, write.due);
    if (noiseMs_ > 0)
        next = std::min(next, nextNoise_);
    // Only RTU framing waits for a pause; Modbus TCP frames carry their own length.
    if (options_.transport != Transport::Tcp) {
        for (const Stream &stream : streams_) {
            if (!stream.input.empty())
                next = std::min(next, stream.lastInput + rtuPause());
        }
    }
    if (next == Clock::time_point::max())
        return false;
    // To the microsecond: an answer held back for its wire time leaves when the wire would
    // have carried it, not at the next whole millisecond.
    const long long wait = std::clamp<long long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(next - Clock::now()).count(), 0, 60'000'000'000LL);
    timeout.tv_sec = time_t(wait / 1'000'000'000);
    timeout.tv_nsec = long(wait % 1'000'000'000);
    return true;
}

DriveNode *Simulator::findNode(int address)
{
    // Returns the first node with the address, or null.
    for (DriveNode &node : nodes_) {
        if (node.address == address)
            return &node;
    }
    return nullptr;
}

bool Simulator::parseNodeRegister(const std::vector<std::string> &words, DriveNode *&node, long &reg, std::string &error)
{
    long address = 0;
    // words[1] is an address from 0 to 255 that must belong to a drive. An optional words[2] must
    // be a mapped register; otherwise reg stays as it was.
    if (!ParseNumber(words[1], 0, 255, address) || !(node = findNode(int(address)))) {
        error = "ERR no drive at address " + words[1];
        return false;
    }
    if (words.size() > 2 && (!ParseNumber(words[2], 0, 65535, reg) || !node->isMapped(int(reg)))) {
        error = "ERR register " + words[2] + " is not mapped";
        return false;
    }
    return true;
}

// "trip NODE CODE": the drive trips with that fault code; 0 clears the fault.
std::string Simulator::tripCommand(const std::vector<std::string> &words)
{
    DriveNode *node = nullptr;
    long reg = 0, code = 0;
    std::string error;
    // Passes only the verb and the address, so the fault code in words[2] is not checked as a
    // register.
    if (!parseNodeRegister({words[0], words[1]}, node, reg, error))
        return error;
    if (!ParseNumber(words[2], 0, 65535, code))
        return "ERR bad fault code " + words[2];
    SetDriveFault(*node, uint16_t(code));
    return "OK";
}

std::string Simulator::handleCommand(const std::string &line)
{
    std::vector<std::string> words = SplitWords(line);
    if (words.empty())
        return "ERR empty command";
    const std::string &verb = words[0];
    std::string error;

    if (verb == "fault") {
        DriveNode *only = nullptr;
        // A trailing "node N" limits the fault to one drive and is removed before the arguments
        // are rebuilt.
        if (words.size() >= 3 && words[words.size() - 2] == "node") {
            long address = 0;
            if (!ParseNumber(words.back(), 0, 255, address) || !(only = findNode(int(address))))
                return "ERR no drive at address " + words.back();
            words.resize(words.size() - 2);
        }
        std::string arguments;
        for (size_t i = 1; i < words.size(); ++i)
            arguments += words[i] + " ";
        // The arguments are tried on a scratch FaultSet first, so a rejected command changes no
        // drive.
        FaultSet check;
        if (!ApplyFaultCommand(check, arguments, error))
            return "ERR " + error;
        if (options_.transport == Transport::Tcp && (words[1] == "bad-crc" || words[1] == "swapped-crc"))
            return "ERR Modbus TCP carries no CRC";
        if (words[1] == "noise-before" && options_.transport == Transport::Tcp)
            return "ERR fault noise-before: RTU lines only";
        if (words[1] == "noise") {
            if (only)
                return "ERR fault noise: on the line, not at one drive";
            if (options_.transport == Transport::Tcp)
                return "ERR fault noise: RTU lines only";
            // Noise belongs to the line and is kept by the simulator, not the nodes. With
            // nextNoise_ now, the first byte goes out on the next pass.
            noiseMs_ = check.noiseMs;
            nextNoise_ = Clock::now();
            return "OK";
        }
        if (only) {
            // The result is not checked here: the same arguments already passed on the scratch
            // FaultSet.
            ApplyFaultCommand(only->faults, arguments, error);
        } else {
            for (DriveNode &node : nodes_)
                ApplyFaultCommand(node.faults, arguments, error);
            // Line-wide echo also covers addresses with no drive, and can only be set without
            // "node". "none" also stops noise.
            if (words[1] == "echo" || words[1] == "none")
                lineEcho_ = words[1] == "echo";
            if (words[1] == "none")
                noiseMs_ = 0;
        }
        return "OK";
    }
    if (verb == "close" && words.size() == 1)
        return "OK " + std::to_string(closeClients());
    if (verb == "ping" && words.size() == 1)
        return "OK";
    if (verb == "release" && words.size() == 1)
        return "OK " + std::to_string(releaseKept());
    if (verb == "requests" && words.size() == 1)
        return "OK " + std::to_string(requestCount_);

    DriveNode *node = nullptr;
    long reg = 0, value = 0;
    if (verb == "get" && words.size() == 3) {
        if (!parseNodeRegister(words, node, reg, error))
            return error;
        // parseNodeRegister has checked that the register is mapped before it is indexed.
        return "OK " + std::to_string(node->words[size_t(reg)]);
    }
    if (verb == "set" && words.size() == 4) {
        if (!parseNodeRegister(words, node, reg, error))
            return error;
        if (!ParseNumber(words[3], 0, 65535, value))
            return "ERR bad value " + words[3];
        node->words[size_t(reg)] = uint16_t(value);
        return "OK";
    }
    if (verb == "unmap" && words.size() == 3) {
        if (!parseNodeRegister(words, node, reg, error))
            return error;
        node->mapped[size_t(reg)] = false;
        return "OK";
    }
    if (verb == "trip" && words.size() == 3)
        return tripCommand(words);
    // Takes only an address, then refills the parameter, monitor and PLC defaults.
    if (verb == "reset" && words.size() == 2) {
        if (!parseNodeRegister(words, node, reg, error))
            return error;
        FillParameterDefaults(*node);
        FillMonitorDefaults(*node);
        FillPlcDefaults(*node);
        return "OK";
    }
    return "ERR unknown command: " + line;
}

} // namespace drivesim
