/*
 * Emulates the ALSA sequencer inside one process: numbered clients own ports, subscriptions link
 * ports, and an event is routed from a source address to a user client's queue, a pass-through
 * port or a simulated hardware wire. deliver, hardwarePlay and the announcements all go through
 * dispatch, which picks the destinations, and deliverTo, which acts on the kind of client; read
 * then empties a user client's queue. One mutex guards all the state. Public methods take it,
 * while the helpers they call expect it to be held and must not take it again. _changed wakes
 * blocked readers, and an eventfd for each user client tells pollers when there is something to
 * read.
 */
#include "SeqKernel.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kxseq {

namespace {

constexpr int kMaxPool = 2000;
constexpr size_t kCellBytes = sizeof(snd_seq_event_t);
// User clients take numbers 128 to 191, as the limit itself is excluded; simulated hardware must
// stay below 128.
constexpr int kFirstUserClient = 128;
constexpr int kClientLimit = 192;
constexpr int kThroughClient = 14;
constexpr int kMaxDepth = 4;  // kernel clients passing events on to each other
constexpr double kWireBytesPerSecond = 3125.0;
// Both bits count: subscribe asks a port it does not own for the plain capability and the
// subscription one together.
constexpr unsigned kReadable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
constexpr unsigned kWritable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;

// Everything that is not fixed length counts as variable, so the other length modes are also read
// through data.ext.
bool isVariable(const snd_seq_event_t& event)
{
    return (event.flags & SND_SEQ_EVENT_LENGTH_MASK) != SND_SEQ_EVENT_LENGTH_FIXED;
}

bool sameAddress(snd_seq_addr_t a, snd_seq_addr_t b) { return a.client == b.client && a.port == b.port; }

// Client and port are cut to one byte each, so callers must pass numbers from 0 to 255.
snd_seq_addr_t address(int client, int port) { return snd_seq_addr_t{(unsigned char)client, (unsigned char)port}; }

// One cell holds the event itself and the variable data is rounded up to whole cells. With 28-byte
// cells, no data costs 1 cell, 28 bytes cost 2 and 29 bytes cost 3.
int cellsOf(const StoredEvent& event)
{
    return 1 + int((event.data.size() + kCellBytes - 1) / kCellBytes);
}

}  // namespace

// The returned event points into this object's data, so it is valid only while this StoredEvent
// lives and its data is unchanged. Other length modes are turned into plain variable length, since
// the data is now one contiguous block.
snd_seq_event_t StoredEvent::view()
{
    snd_seq_event_t copy = event;
    if (isVariable(copy)) {
        copy.data.ext.len = unsigned(data.size());
        copy.data.ext.ptr = data.data();
        copy.flags = (copy.flags & ~SND_SEQ_EVENT_LENGTH_MASK) | SND_SEQ_EVENT_LENGTH_VARIABLE;
    }
    return copy;
}

// Copies the variable data because the sender's pointer need not outlive the call. The stored
// event still carries that old pointer, so readers must go through view(), which replaces it.
StoredEvent storeEvent(const snd_seq_event_t& event)
{
    StoredEvent stored;
    stored.event = event;
    if (isVariable(event) && event.data.ext.len > 0) {
        const auto* from = static_cast<const uint8_t*>(event.data.ext.ptr);
        stored.data.assign(from, from + event.data.ext.len);
    }
    return stored;
}

SeqKernel& SeqKernel::instance()
{
    static SeqKernel kernel;
    return kernel;
}

// The built-in clients are added without announcements, since no subscription can exist yet.
SeqKernel::SeqKernel()
{
    Client& system = addClient(SND_SEQ_CLIENT_SYSTEM, Kind::System, "System");
    addPort(system, SND_SEQ_PORT_SYSTEM_TIMER, "Timer", kReadable | kWritable, 0);
    addPort(system, SND_SEQ_PORT_SYSTEM_ANNOUNCE, "Announce", kReadable, 0);
    Client& through = addClient(kThroughClient, Kind::Through, "Midi Through");
    addPort(through, 0, "Midi Through Port-0", kReadable | kWritable,
            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_SOFTWARE);
}

// The pointer may be used only while the mutex is held, because another thread can remove the
// client as soon as it is released.
SeqKernel::Client* SeqKernel::findClient(int client)
{
    auto it = _clients.find(client);
    return it == _clients.end() ? nullptr : &it->second;
}

SeqKernel::Port* SeqKernel::findPort(snd_seq_addr_t a)
{
    Client* client = findClient(a.client);
    if (!client) return nullptr;
    auto it = client->ports.find(a.port);
    return it == client->ports.end() ? nullptr : &it->second;
}

// Searches from `from` up to but not including `to` and returns the lowest unused number, so the
// number of a closed client is used again.
int SeqKernel::freeNumber(int from, int to)
{
    for (int n = from; n < to; ++n)
        if (!_clients.count(n)) return n;
    return -ENOMEM;
}

// An existing entry under this number would be overwritten, so callers first make sure that the
// number is free.
SeqKernel::Client& SeqKernel::addClient(int number, Kind kind, const std::string& name)
{
    Client& client = _clients[number];
    client.number = number;
    client.kind = kind;
    client.name = name;
    return client;
}

// Adds the port silently. The caller announces it once the port is fully set up.
void SeqKernel::addPort(Client& client, int number, const std::string& name, unsigned caps, unsigned type)
{
    Port& port = client.ports[number];
    port.info = PortInfo{client.number, number, name, caps, type};
}

int SeqKernel::openClient(bool blocking)
{
    std::lock_guard<std::mutex> lock(_mutex);
    int number = freeNumber(kFirstUserClient, kClientLimit);
    if (number < 0) return number;
    // Made before the client, so a failure leaves nothing to undo. Non-blocking mode matters
    // because updateReadable reads and writes it with the mutex held.
    int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) return -errno;
    Client& client = addClient(number, Kind::User, "Client-" + std::to_string(number));
    client.blocking = blocking;
    client.fd = fd;
    announce(SND_SEQ_EVENT_CLIENT_START, address(number, 0));
    return number;
}

void SeqKernel::closeClient(int client)
{
    std::lock_guard<std::mutex> lock(_mutex);
    removeClient(client);
}

// Ports go first, while the client still exists, so listeners hear of lost connections and ports
// before the client's exit. The final wake-up lets a reader blocked on this client find it gone
// and return -ENODEV.
void SeqKernel::removeClient(int number)
{
    Client* client = findClient(number);
    if (!client) return;
    while (!client->ports.empty()) removePort(*client, client->ports.begin()->first);
    if (client->fd >= 0) close(client->fd);
    _clients.erase(number);
    announce(SND_SEQ_EVENT_CLIENT_EXIT, address(number, 0));
    _changed.notify_all();
}

int SeqKernel::setName(int client, const std::string& name)
{
    std::lock_guard<std::mutex> lock(_mutex);
    Client* c = findClient(client);
    if (!c) return -ENOENT;
    c->name = name.substr(0, 63);
    announce(SND_SEQ_EVENT_CLIENT_CHANGE, address(client, 0));
    return 0;
}

int SeqKernel::pollFd(int client)
{
    std::lock_guard<std::mutex> lock(_mutex);
    Client* c = findClient(client);
    return c ? c->fd : -1;
}

bool SeqKernel::isPollFd(int fd)
{
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto& [number, client] : _clients)
        if (client.fd == fd) return true;
    return false;
}

int SeqKernel::createPort(int client, int wanted, const std::string& name, unsigned caps, unsigned type)
{
    std::lock_guard<std::mutex> lock(_mutex);
    Client* c = findClient(client);
    if (!c) return -ENOENT;
    int number = wanted;
    // A negative number asks for the lowest free one: with ports 0 and 2 in use, the new port is
    // 1.
    if (number < 0) {
        number = 0;
        while (c->ports.count(number)) ++number;
    } else if (c->ports.count(number)) {
        return -EBUSY;
    }
    // Checked after the search so that it covers both requested and found numbers; an address has
    // only one byte for the port.
    if (number > 255) return -ENOMEM;
    addPort(*c, number, name.substr(0, 63), caps, type);
    announce(SND_SEQ_EVENT_PORT_START, address(client, number));
    return number;
}

int SeqKernel::deletePort(int client, int port)
{
    std::lock_guard<std::mutex> lock(_mutex);
    Client* c = findClient(client);
    if (!c || !c->ports.count(port)) return -ENOENT;
    removePort(*c, port);
    return 0;
}

// The port must exist, as the iterator below is used unchecked; both callers make sure of it.
void SeqKernel::removePort(Client& client, int port)
{
    snd_seq_addr_t a = address(client.number, port);
    for (size_t i = 0; i < _subscriptions.size();) {
        // Copied because the entry is erased before it is announced. The index stays put after an
        // erase, since the next entry moves into its place.
        Subscription s = _subscriptions[i];
        if (sameAddress(s.sender, a) || sameAddress(s.dest, a)) {
            _subscriptions.erase(_subscriptions.begin() + long(i));
            announceConnection(SND_SEQ_EVENT_PORT_UNSUBSCRIBED, s);
        } else {
            ++i;
        }
    }
    auto it = client.ports.find(port);
    // Frees the coder that addHardware gave the port; ports of other kinds have none.
    if (it->second.coder) snd_midi_event_free(it->second.coder);
    client.ports.erase(it);
    announce(SND_SEQ_EVENT_PORT_EXIT, a);
}

// Links two ports on behalf of `subscriber`, which may own either end or neither. An end it owns
// needs no capability check, but the other end must allow subscriptions, and a client owning
// neither end is refused if either port forbids export.
int SeqKernel::subscribe(int subscriber, snd_seq_addr_t sender, snd_seq_addr_t dest, bool exclusive)
{
    std::lock_guard<std::mutex> lock(_mutex);
    Port* from = findPort(sender);
    Port* to = findPort(dest);
    if (!from || !to) return -EINVAL;
    bool ownsSender = subscriber == sender.client, ownsDest = subscriber == dest.client;
    if (!ownsSender && !ownsDest &&
        ((from->info.caps | to->info.caps) & SND_SEQ_PORT_CAP_NO_EXPORT))
        return -EPERM;
    if (!ownsSender && (from->info.caps & kReadable) != kReadable) return -EPERM;
    if (!ownsDest && (to->info.caps & kWritable) != kWritable) return -EPERM;
    for (const Subscription& s : _subscriptions) {
        if (sameAddress(s.sender, sender) && sameAddress(s.dest, dest)) return -EBUSY;
        // Exclusivity works both ways. With A to B in place, an exclusive A to C is refused
        // because A is in use; if A to B is itself exclusive, even a plain A to C is refused.
        bool touches = sameAddress(s.sender, sender) || sameAddress(s.dest, dest);
        if (touches && (s.exclusive || exclusive)) return -EBUSY;
    }
    Subscription made{sender, dest, exclusive};
    // Added before the announcement, so a port that has just subscribed to System:Announce also
    // hears of its own subscription. On removal the entry goes first, and the port does not hear
    // of that.
    _subscriptions.push_back(made);
    announceConnection(SND_SEQ_EVENT_PORT_SUBSCRIBED, made);
    return 0;
}

int SeqKernel::unsubscribe(int subscriber, snd_seq_addr_t sender, snd_seq_addr_t dest)
{
    std::lock_guard<std::mutex> lock(_mutex);
    for (size_t i = 0; i < _subscriptions.size(); ++i) {
        Subscription s = _subscriptions[i];
        if (!sameAddress(s.sender, sender) || !sameAddress(s.dest, dest)) continue;
        // Either end's owner may always cut the link; only a third client is held back by a port
        // that forbids export.
        if (subscriber != sender.client && subscriber != dest.client) {
            Port* from = findPort(sender);
            Port* to = findPort(dest);
            if ((from && (from->info.caps & SND_SEQ_PORT_CAP_NO_EXPORT)) ||
                (to && (to->info.caps & SND_SEQ_PORT_CAP_NO_EXPORT)))
                return -EPERM;
        }
        _subscriptions.erase(_subscriptions.begin() + long(i));
        announceConnection(SND_SEQ_EVENT_PORT_UNSUBSCRIBED, s);
        return 0;
    }
    return -ENOENT;
}

bool SeqKernel::clientInfo(int client, ClientInfo& info)
{
    std::lock_guard<std::mutex> lock(_mutex);
    Client* c = findClient(client);
    if (!c) return false;
    info = ClientInfo{c->number, c->name, c->kind == Kind::User ? SND_SEQ_USER_CLIENT : SND_SEQ_KERNEL_CLIENT,
                      int(c->ports.size())};
    return true;
}

// Steps through the clients in number order; start with -1, because the system client is number 0.
// The inner block releases the mutex before clientInfo takes it again, which would otherwise
// deadlock.
bool SeqKernel::nextClient(int after, ClientInfo& info)
{
    int next = -1;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto it = _clients.upper_bound(after);
        if (it == _clients.end()) return false;
        next = it->first;
    }
    return clientInfo(next, info);
}

bool SeqKernel::portInfo(int client, int port, PortInfo& info)
{
    std::lock_guard<std::mutex> lock(_mutex);
    Port* p = findPort(address(client, port));
    if (!p) return false;
    info = p->info;
    return true;
}

bool SeqKernel::nextPort(int client, int after, PortInfo& info)
{
    std::lock_guard<std::mutex> lock(_mutex);
    Client* c = findClient(client);
    if (!c) return false;
    auto it = c->ports.upper_bound(after);
    if (it == c->ports.end()) return false;
    info = it->second.info;
    return true;
}

int SeqKernel::setInputPool(int client, int cells)
{
    std::lock_guard<std::mutex> lock(_mutex);
    Client* c = findClient(client);
    if (!c) return -ENOENT;
    if (cells < 1 || cells > kMaxPool) return -EINVAL;
    // A new pool starts empty.
    c->pool = cells;
    c->fifo.clear();
    c->cellsUsed = 0;
    c->overflowed = false;
    // Emptying the queue must also clear the eventfd, or pollers would keep waking for events that
    // are gone.
    updateReadable(*c);
    return 0;
}

int SeqKernel::inputPool(int client)
{
    std::lock_guard<std::mutex> lock(_mutex);
    Client* c = findClient(client);
    return c ? c->pool : -ENOENT;
}

namespace {

// An announcement from System:Announce to its subscribers, without its data.
snd_seq_event_t announcement(int type)
{
    snd_seq_event_t event;
    snd_seq_ev_clear(&event);
    event.type = (snd_seq_event_type_t)type;
    // dispatch finds the receivers by comparing the source with each subscription's sender, so
    // this address is what selects the listeners.
    event.source = address(SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
    event.dest.client = SND_SEQ_ADDRESS_SUBSCRIBERS;
    event.queue = SND_SEQ_QUEUE_DIRECT;
    return event;
}

}  // namespace

// The result is ignored: a listener without room is marked as overflowed by deliverTo, and the
// change being announced stands regardless.
void SeqKernel::announce(int type, snd_seq_addr_t a)
{
    snd_seq_event_t event = announcement(type);
    event.data.addr = a;
    dispatch(event, 0);
}

void SeqKernel::announceConnection(int type, const Subscription& subscription)
{
    snd_seq_event_t event = announcement(type);
    event.data.connect.sender = subscription.sender;
    event.data.connect.dest = subscription.dest;
    dispatch(event, 0);
}

// Sends an event from a client and returns the bytes accepted, as a write would: a 28-byte event
// with 5 bytes of variable data gives 33. The source client is set from the argument whatever the
// event says, but the source port is kept and must exist when sending to subscribers.
int SeqKernel::deliver(int client, const snd_seq_event_t& event)
{
    std::lock_guard<std::mutex> lock(_mutex);
    snd_seq_event_t stamped = event;
    stamped.source.client = (unsigned char)client;
    if (event.dest.client == SND_SEQ_ADDRESS_SUBSCRIBERS && !findPort(stamped.source)) return -EINVAL;
    int result = dispatch(stamped, 0);
    if (result < 0) return result;
    return int(sizeof(snd_seq_event_t) + (isVariable(event) ? event.data.ext.len : 0));
}

int SeqKernel::dispatch(const snd_seq_event_t& event, int depth)
{
    // Ends loops between pass-through ports. If Midi Through is subscribed to itself, an event
    // goes round at depths 0 to 4 and is dropped at 5; without this the recursion would not end.
    if (depth > kMaxDepth) return 0;
    if (event.dest.client == SND_SEQ_ADDRESS_BROADCAST) return 0;
    if (event.dest.client != SND_SEQ_ADDRESS_SUBSCRIBERS) {
        Port* to = findPort(event.dest);
        if (!to) return -ENOENT;
        // A directly addressed port needs only the plain write capability, and a client may send
        // to its own ports without it.
        if (event.source.client != event.dest.client && !(to->info.caps & SND_SEQ_PORT_CAP_WRITE)) return -EPERM;
        return deliverTo(event.dest, event, depth);
    }
    // Copied first: a kernel client passing the event on may not change the list under us.
    std::vector<snd_seq_addr_t> dests;
    for (const Subscription& s : _subscriptions)
        if (sameAddress(s.sender, event.source)) dests.push_back(s.dest);
    int result = 0;
    for (snd_seq_addr_t dest : dests) {
        int r = deliverTo(dest, event, depth);
        // A failing receiver does not stop the others from getting the event; the last error is
        // the one returned.
        if (r < 0) result = r;
    }
    return result;
}

int SeqKernel::deliverTo(snd_seq_addr_t dest, const snd_seq_event_t& event, int depth)
{
    Client* client = findClient(dest.client);
    Port* port = findPort(dest);
    if (!client || !port) return -ENOENT;
    switch (client->kind) {
    case Kind::System:
        return 0;
    case Kind::Through: {
        snd_seq_event_t passed = event;
        // Sent on as if it came from the pass-through port itself, so dispatch picks that port's
        // subscribers and not the original sender's.
        passed.source = dest;
        passed.dest.client = SND_SEQ_ADDRESS_SUBSCRIBERS;
        dispatch(passed, depth + 1);
        return 0;
    }
    case Kind::Hardware:
        toWire(*port, event);
        return 0;
    case Kind::User:
        break;
    }
    StoredEvent stored = storeEvent(event);
    // The reader sees the port that was actually reached, not the subscribers address the event
    // may have been sent to.
    stored.event.dest = dest;
    int cells = cellsOf(stored);
    // Too large even for an empty pool gives -ENOMEM; too large only for now gives -EAGAIN. With a
    // pool of 10 and 9 cells used, a 2-cell event gets -EAGAIN. Both mark the overflow, which
    // makes the next read discard the whole queue.
    if (cells > client->pool) {
        client->overflowed = true;
        updateReadable(*client);
        return -ENOMEM;
    }
    if (client->cellsUsed + cells > client->pool) {
        client->overflowed = true;
        updateReadable(*client);
        return -EAGAIN;
    }
    client->cellsUsed += cells;
    client->fifo.push_back(std::move(stored));
    updateReadable(*client);
    _changed.notify_all();
    return 0;
}

void SeqKernel::toWire(Port& port, const snd_seq_event_t& event)
{
    uint8_t bytes[4096];
    if (!port.coder) return;
    long n = snd_midi_event_decode(port.coder, bytes, sizeof bytes, &event);
    // Events that have no MIDI byte form, or do not fit in the local buffer, leave nothing on the
    // wire and are not counted as dropped.
    if (n <= 0) return;
    // The buffer drains onto the wire at the wire rate; what finds it full is dropped.
    auto now = std::chrono::steady_clock::now();
    // For example, with a capacity of 256 and a level of 200, 10 ms drain 31.25 bytes and leave
    // 168.75. That rounds to 169, so there is room for 87: of a 100-byte message 87 bytes are
    // taken, 13 are counted as dropped, and the level becomes 255.75. A message can thus be cut in
    // the middle.
    double drained = std::chrono::duration<double>(now - port.wireTime).count() * kWireBytesPerSecond;
    port.wireLevel = std::max(0.0, port.wireLevel - drained);
    port.wireTime = now;
    size_t room = port.wireCapacity - std::min(port.wireCapacity, size_t(port.wireLevel + 0.5));
    size_t taken = std::min(size_t(n), room);
    // Keeps the accepted bytes until hardwareWire collects them; draining lowers only the level,
    // not this record.
    port.wire.insert(port.wire.end(), bytes, bytes + taken);
    port.dropped += size_t(n) - taken;
    port.wireLevel += double(taken);
}

// Brings the eventfd in line with the client's state, and must be called after any change to its
// queue, overflow mark or hold. An overflow counts as readable so that a poller wakes up and gets
// the error.
void SeqKernel::updateReadable(Client& client)
{
    if (client.fd < 0) return;
    bool readable = !client.held && (!client.fifo.empty() || client.overflowed);
    // Acting only on a change keeps the eventfd's counter at 0 or 1, so a single read clears it.
    if (readable == client.signalled) return;
    uint64_t value = 1;
    if (readable)
        (void)!write(client.fd, &value, sizeof value);
    else
        (void)!::read(client.fd, &value, sizeof value);
    client.signalled = readable;
}

// Appends to `out` as many whole events, oldest first, as fit in `capacity`. A held client looks
// empty: the call waits or returns -EAGAIN even if events are queued.
int SeqKernel::read(int client, size_t capacity, bool blocking, std::deque<StoredEvent>& out)
{
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        // Looked up again after each wait, because the client may have been removed while the
        // mutex was released.
        Client* c = findClient(client);
        if (!c) return -ENODEV;
        // An overflow is reported once, ahead of any queued events, and those events are discarded
        // with it.
        if (!c->held && c->overflowed) {
            c->overflowed = false;
            c->fifo.clear();
            c->cellsUsed = 0;
            updateReadable(*c);
            return -ENOSPC;
        }
        if (!c->held && !c->fifo.empty()) {
            size_t used = 0;
            while (!c->fifo.empty() && used + c->fifo.front().bytes() <= capacity) {
                used += c->fifo.front().bytes();
                c->cellsUsed -= cellsOf(c->fifo.front());
                out.push_back(std::move(c->fifo.front()));
                c->fifo.pop_front();
            }
            if (used == 0) {
                // Larger than the whole read buffer: it can never be read, and is lost.
                c->cellsUsed -= cellsOf(c->fifo.front());
                c->fifo.pop_front();
                updateReadable(*c);
                return -ENOSPC;
            }
            updateReadable(*c);
            return 0;
        }
        if (!blocking) return -EAGAIN;
        // Every client shares this condition, so a wake-up may be meant for another one; the loop
        // checks its own state again.
        _changed.wait(lock);
    }
}

void SeqKernel::dropInput(int client)
{
    std::lock_guard<std::mutex> lock(_mutex);
    Client* c = findClient(client);
    if (!c) return;
    // The overflow mark is cleared too, so the next read does not report a loss from before the
    // drop.
    c->fifo.clear();
    c->cellsUsed = 0;
    c->overflowed = false;
    updateReadable(*c);
}

int SeqKernel::addHardware(const std::string& clientName, const std::string& portName, unsigned caps,
                           size_t wireBytes, int number)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Zero asks for the lowest free number from 20 to 127. A failed search and a negative request
    // both leave by the next check.
    if (number == 0) number = freeNumber(20, kFirstUserClient);
    if (number < 0) return number;
    if (number >= kFirstUserClient || _clients.count(number)) return -EBUSY;
    Client& client = addClient(number, Kind::Hardware, clientName);
    announce(SND_SEQ_EVENT_CLIENT_START, address(number, 0));
    addPort(client, 0, portName, caps,
            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_HARDWARE | SND_SEQ_PORT_TYPE_PORT);
    Port& port = client.ports[0];
    port.wireCapacity = wireBytes;
    port.wireTime = std::chrono::steady_clock::now();
    // Turns off running status, so each message is decoded with its own status byte and can be
    // read without the one before it.
    if (snd_midi_event_new(256, &port.coder) == 0) snd_midi_event_no_status(port.coder, 1);
    // Announced only now that the capacity, clock and coder are set, so a listener learns of a
    // port that is ready for use.
    announce(SND_SEQ_EVENT_PORT_START, address(number, 0));
    return number;
}

int SeqKernel::removeKernelClient(int client)
{
    std::lock_guard<std::mutex> lock(_mutex);
    Client* c = findClient(client);
    // The system and pass-through clients cannot be removed this way, and user clients leave
    // through closeClient.
    if (!c || c->kind != Kind::Hardware) return -ENOENT;
    removeClient(client);
    return 0;
}

// Plays raw MIDI bytes as if they came in from the device, sending each complete message to the
// port's subscribers. The encoder lives for one call, so a message split over two calls is not
// joined. The port's own coder serves the other direction and is only checked here to tell a
// hardware port.
int SeqKernel::hardwarePlay(int client, int port, const uint8_t* bytes, size_t count)
{
    std::lock_guard<std::mutex> lock(_mutex);
    Port* p = findPort(address(client, port));
    if (!p || !p->coder) return -ENOENT;
    snd_midi_event_t* encoder = nullptr;
    if (snd_midi_event_new(256, &encoder) < 0) return -ENOMEM;
    for (size_t done = 0; done < count;) {
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        // Consumes bytes up to the end of one message: 90 3C 40 3E 40 gives a note-on after 3
        // bytes and, by running status, another after 2 more. The type stays NONE if the bytes run
        // out first. Variable data points into the encoder, so the event must be dispatched before
        // the next encode.
        long used = snd_midi_event_encode(encoder, bytes + done, long(count - done), &event);
        if (used <= 0) break;
        done += size_t(used);
        if (event.type == SND_SEQ_EVENT_NONE) continue;
        event.source = address(client, port);
        event.dest.client = SND_SEQ_ADDRESS_SUBSCRIBERS;
        event.queue = SND_SEQ_QUEUE_DIRECT;
        // What a receiver has no room for is lost, as from a device.
        dispatch(event, 0);
    }
    snd_midi_event_free(encoder);
    return 0;
}

// Moves up to `size` bytes out of the record of what reached the wire; the rest stays for the next
// call. This does not free room on the simulated wire, which only time does.
size_t SeqKernel::hardwareWire(int client, int port, uint8_t* bytes, size_t size)
{
    std::lock_guard<std::mutex> lock(_mutex);
    Port* p = findPort(address(client, port));
    if (!p) return 0;
    size_t n = std::min(size, p->wire.size());
    std::memcpy(bytes, p->wire.data(), n);
    p->wire.erase(p->wire.begin(), p->wire.begin() + long(n));
    return n;
}

unsigned long SeqKernel::hardwareDropped(int client, int port)
{
    std::lock_guard<std::mutex> lock(_mutex);
    Port* p = findPort(address(client, port));
    return p ? p->dropped : 0;
}

// While held, events still arrive and use up the pool, so a client can overflow unseen. Letting go
// signals the eventfd and wakes blocked readers if anything is waiting.
int SeqKernel::holdInput(int client, bool hold)
{
    std::lock_guard<std::mutex> lock(_mutex);
    Client* c = findClient(client);
    if (!c) return -ENOENT;
    c->held = hold;
    updateReadable(*c);
    _changed.notify_all();
    return 0;
}

}  // namespace kxseq
