// The library's side of the sequencer stand-in: the snd_seq_* functions, their handles
// and containers, a handle's read and write buffers, the control functions of
// SeqStandIn.h, and poll() in front of the C library's.
#include "SeqKernel.h"
#include "SeqStandIn.h"

#include <dlfcn.h>
#include <poll.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>

using kxseq::SeqKernel;
using kxseq::StoredEvent;

// Nothing in a handle is locked: the kernel guards its own state, but the deques and counters here
// belong to whichever thread uses them. One thread may read input while another sends with
// snd_seq_event_output_direct, because those two paths share just client, which keeps the value
// snd_seq_open gave it.
struct _snd_seq {
    int client = -1;
    bool nonblock = false;
    int streams = 0;
    // Counted in bytes, not events: it is the capacity passed to a kernel read, so the default
    // takes up to 500 fixed-length events at a time.
    size_t inputBufferSize = 500 * sizeof(snd_seq_event_t);
    size_t outputBufferSize = 16 * 1024;
    std::deque<StoredEvent> fetched;  // read from the kernel, not yet taken
    // Owns the data that currentView's ext.ptr points to, so it must stay unchanged for as long as
    // the caller may use that event.
    StoredEvent current;              // the event handed out last
    snd_seq_event_t currentView{};
    std::deque<StoredEvent> pending;  // written with snd_seq_event_output, not yet drained
    // The sum of bytes() over pending. Code that changes pending must change this too, or
    // snd_seq_event_output_buffer misjudges the room left.
    size_t pendingBytes = 0;
};

// Plain data without constructors, like the containers after it: they come zeroed from allocate()
// or from the library's alloca macros, and go away through std::free or with the stack frame. A
// std::string member would break that.
struct _snd_seq_client_info {
    int client;
    int type;
    char name[64];
    int numPorts;
};

struct _snd_seq_port_info {
    snd_seq_addr_t addr;
    char name[64];
    unsigned caps;
    unsigned type;
    int specified;  // create the port with the number in addr
    // Kept apart from addr.port, which is an unsigned char: -1 stored there becomes 255 and could
    // not mark the start of a query.
    int cursor;     // a query's last port; -1 before the first
    int channels;
};

struct _snd_seq_port_subscribe {
    snd_seq_addr_t sender;
    snd_seq_addr_t dest;
    int exclusive;
    int queue;
    int timeUpdate;
    int timeReal;
};

struct _snd_seq_client_pool {
    int client;
    size_t outputPool;
    size_t inputPool;
    size_t outputRoom;
};

namespace {

SeqKernel& kernel() { return SeqKernel::instance(); }

// Failures a test asked for (kxSeqFail), by function name.
std::mutex g_failMutex;
// An entry has an effect where the named function calls failure() with exactly that name, as
// snd_seq_open and snd_seq_poll_descriptors_count do.
std::map<std::string, int> g_failures;
// Lets failure() and poll() go on without taking the mutex while no failure is set.
std::atomic<bool> g_anyFailure{false};
// A client number, or -1 while poll() is to work normally.
int g_pollFailClient = -1;
int g_pollFailError = 0;

// Leaves result untouched when no failure is set, so a caller can preload it with its normal
// answer. An entry is not used up by a call: it stays in force until kxSeqHeal.
bool failure(const char* function, int& result)
{
    if (!g_anyFailure.load()) return false;
    std::lock_guard<std::mutex> lock(g_failMutex);
    auto it = g_failures.find(function);
    if (it == g_failures.end()) return false;
    result = it->second;
    return true;
}

// Names longer than 63 characters are cut, since snprintf keeps the last byte for the terminating
// zero. Taking the array by reference makes sizeof give 64 rather than the size of a pointer.
void copyName(char (&to)[64], const std::string& from)
{
    std::snprintf(to, sizeof to, "%s", from.c_str());
}

// Delivers the oldest event first and stops at the first error. The refused event and those behind
// it stay in pending, so the next drain starts with that same event.
int drain(snd_seq_t* seq)
{
    while (!seq->pending.empty()) {
        // The view points into the front element's data, so the element may be popped only after
        // deliver has returned and its bytes have been subtracted.
        snd_seq_event_t event = seq->pending.front().view();
        int result = kernel().deliver(seq->client, event);
        if (result < 0) return result;
        seq->pendingBytes -= seq->pending.front().bytes();
        seq->pending.pop_front();
    }
    return 0;
}

// Whether to wait is decided by the handle's flag at each call, which is how snd_seq_nonblock
// takes effect on an open handle.
int fetch(snd_seq_t* seq)
{
    return kernel().read(seq->client, seq->inputBufferSize, !seq->nonblock, seq->fetched);
}

// Turns "my port and another port" into sender and destination. For client 128 with myPort 0 and
// the other port 20:1, toOther false gives 20:1 to 128:0, and toOther true gives 128:0 to 20:1.
int subscribeAs(snd_seq_t* seq, int myPort, int client, int port, bool toOther, bool connect)
{
    snd_seq_addr_t mine{(unsigned char)seq->client, (unsigned char)myPort};
    snd_seq_addr_t other{(unsigned char)client, (unsigned char)port};
    snd_seq_addr_t sender = toOther ? mine : other, dest = toOther ? other : mine;
    return connect ? kernel().subscribe(seq->client, sender, dest, false)
                   : kernel().unsubscribe(seq->client, sender, dest);
}

// Clears the container first, so specified and channels are 0 afterwards even if the caller had
// set them. The cursor is left on the port found, so the same container can go straight into the
// next query.
void fillPortInfo(snd_seq_port_info_t* info, const kxseq::PortInfo& port)
{
    std::memset(info, 0, sizeof *info);
    info->addr = snd_seq_addr_t{(unsigned char)port.client, (unsigned char)port.port};
    copyName(info->name, port.name);
    info->caps = port.caps;
    info->type = port.type;
    info->cursor = port.port;
}

void fillClientInfo(snd_seq_client_info_t* info, const kxseq::ClientInfo& client)
{
    std::memset(info, 0, sizeof *info);
    info->client = client.client;
    info->type = client.type;
    copyName(info->name, client.name);
    info->numPorts = client.ports;
}

// The zeroed memory means that a new port container has cursor 0 and a new client container has
// client 0; a query over everything must first set the number to -1.
template <typename T>
int allocate(T** ptr)
{
    *ptr = static_cast<T*>(std::calloc(1, sizeof(T)));
    return *ptr ? 0 : -ENOMEM;
}

}  // namespace

extern "C" {

// Handles.

int snd_seq_open(snd_seq_t** handle, const char*, int streams, int mode)
{
    int result = 0;
    // Checked before openClient, so a forced failure leaves no client in the kernel without a
    // handle to close it.
    if (failure("snd_seq_open", result)) return result;
    int client = kernel().openClient(!(mode & SND_SEQ_NONBLOCK));
    if (client < 0) return client;
    auto* seq = new _snd_seq;
    seq->client = client;
    seq->nonblock = (mode & SND_SEQ_NONBLOCK) != 0;
    seq->streams = streams;
    *handle = seq;
    return 0;
}

// The client number is needed before the handle is deleted. Events still in pending are discarded,
// not delivered, and the last event from snd_seq_event_input becomes invalid.
int snd_seq_close(snd_seq_t* seq)
{
    kernel().closeClient(seq->client);
    delete seq;
    return 0;
}

const char* snd_seq_name(snd_seq_t*) { return "default"; }
int snd_seq_client_id(snd_seq_t* seq) { return seq->client; }

int snd_seq_nonblock(snd_seq_t* seq, int nonblock)
{
    seq->nonblock = nonblock != 0;
    return 0;
}

int snd_seq_set_client_name(snd_seq_t* seq, const char* name) { return kernel().setName(seq->client, name); }

// A client has one descriptor. failure() replaces the 1 only if a test asked for it, with another
// count or a negative error, so its return value is not needed.
int snd_seq_poll_descriptors_count(snd_seq_t*, short)
{
    int result = 1;
    failure("snd_seq_poll_descriptors_count", result);
    return result;
}

// Returns the number of entries filled, which is 0 when the caller has no room.
int snd_seq_poll_descriptors(snd_seq_t* seq, struct pollfd* pfds, unsigned int space, short events)
{
    if (space < 1) return 0;
    pfds[0].fd = kernel().pollFd(seq->client);
    pfds[0].events = events;
    pfds[0].revents = 0;
    return 1;
}

int snd_seq_poll_descriptors_revents(snd_seq_t*, struct pollfd* pfds, unsigned int nfds, unsigned short* revents)
{
    if (nfds < 1) return -EINVAL;
    *revents = pfds[0].revents;
    return 0;
}

// Buffers and pools.

size_t snd_seq_get_input_buffer_size(snd_seq_t* seq) { return seq->inputBufferSize; }
size_t snd_seq_get_output_buffer_size(snd_seq_t* seq) { return seq->outputBufferSize; }

// The size must hold at least one fixed-length event. Events already in fetched are not affected
// by a change.
int snd_seq_set_input_buffer_size(snd_seq_t* seq, size_t size)
{
    if (size < sizeof(snd_seq_event_t)) return -EINVAL;
    seq->inputBufferSize = size;
    return 0;
}

// Events already pending stay, even if they exceed a smaller new size; the next
// snd_seq_event_output then finds no room and drains them first.
int snd_seq_set_output_buffer_size(snd_seq_t* seq, size_t size)
{
    if (size < sizeof(snd_seq_event_t)) return -EINVAL;
    seq->outputBufferSize = size;
    return 0;
}

int snd_seq_set_client_pool_input(snd_seq_t* seq, size_t size)
{
    // The limit is applied before narrowing to int: a size of 3000000000 would not fit and could
    // turn negative.
    return kernel().setInputPool(seq->client, size > 1000000 ? 1000000 : int(size));
}

// Accepted without effect: the kernel delivers events at once, so no output queue exists for these
// sizes to limit.
int snd_seq_set_client_pool_output(snd_seq_t*, size_t) { return 0; }
int snd_seq_set_client_pool_output_room(snd_seq_t*, size_t) { return 0; }

size_t snd_seq_client_pool_sizeof(void) { return sizeof(snd_seq_client_pool_t); }
int snd_seq_client_pool_malloc(snd_seq_client_pool_t** ptr) { return allocate(ptr); }
void snd_seq_client_pool_free(snd_seq_client_pool_t* ptr) { std::free(ptr); }
int snd_seq_client_pool_get_client(const snd_seq_client_pool_t* info) { return info->client; }
size_t snd_seq_client_pool_get_input_pool(const snd_seq_client_pool_t* info) { return info->inputPool; }
size_t snd_seq_client_pool_get_output_pool(const snd_seq_client_pool_t* info) { return info->outputPool; }
void snd_seq_client_pool_set_input_pool(snd_seq_client_pool_t* info, size_t size) { info->inputPool = size; }
void snd_seq_client_pool_set_output_pool(snd_seq_client_pool_t* info, size_t size) { info->outputPool = size; }

// The input pool is the kernel's current value; the output figures are constants, whatever the
// output setters were given.
int snd_seq_get_client_pool(snd_seq_t* seq, snd_seq_client_pool_t* info)
{
    info->client = seq->client;
    info->inputPool = size_t(kernel().inputPool(seq->client));
    info->outputPool = 500;
    info->outputRoom = 250;
    return 0;
}

int snd_seq_set_client_pool(snd_seq_t* seq, snd_seq_client_pool_t* info)
{
    return kernel().setInputPool(seq->client, int(info->inputPool));
}

// Clients.

size_t snd_seq_client_info_sizeof(void) { return sizeof(snd_seq_client_info_t); }
int snd_seq_client_info_malloc(snd_seq_client_info_t** ptr) { return allocate(ptr); }
void snd_seq_client_info_free(snd_seq_client_info_t* ptr) { std::free(ptr); }
void snd_seq_client_info_copy(snd_seq_client_info_t* dst, const snd_seq_client_info_t* src) { *dst = *src; }
int snd_seq_client_info_get_client(const snd_seq_client_info_t* info) { return info->client; }
snd_seq_client_type_t snd_seq_client_info_get_type(const snd_seq_client_info_t* info)
{
    return snd_seq_client_type_t(info->type);
}
const char* snd_seq_client_info_get_name(snd_seq_client_info_t* info) { return info->name; }
int snd_seq_client_info_get_num_ports(const snd_seq_client_info_t* info) { return info->numPorts; }
void snd_seq_client_info_set_client(snd_seq_client_info_t* info, int client) { info->client = client; }

// The container is written only on success, so after -ENOENT it still holds what the caller put
// there.
int snd_seq_get_any_client_info(snd_seq_t*, int client, snd_seq_client_info_t* info)
{
    kxseq::ClientInfo found;
    if (!kernel().clientInfo(client, found)) return -ENOENT;
    fillClientInfo(info, found);
    return 0;
}

int snd_seq_get_client_info(snd_seq_t* seq, snd_seq_client_info_t* info)
{
    return snd_seq_get_any_client_info(seq, seq->client, info);
}

// The container is both position and result: the search goes on after the client number in it, and
// a hit overwrites that number. Calling again with the same container therefore walks through the
// clients until -ENOENT.
int snd_seq_query_next_client(snd_seq_t*, snd_seq_client_info_t* info)
{
    kxseq::ClientInfo found;
    if (!kernel().nextClient(info->client, found)) return -ENOENT;
    fillClientInfo(info, found);
    return 0;
}

// Ports.

size_t snd_seq_port_info_sizeof(void) { return sizeof(snd_seq_port_info_t); }
int snd_seq_port_info_malloc(snd_seq_port_info_t** ptr) { return allocate(ptr); }
void snd_seq_port_info_free(snd_seq_port_info_t* ptr) { std::free(ptr); }
void snd_seq_port_info_copy(snd_seq_port_info_t* dst, const snd_seq_port_info_t* src) { *dst = *src; }
int snd_seq_port_info_get_client(const snd_seq_port_info_t* info) { return info->addr.client; }
int snd_seq_port_info_get_port(const snd_seq_port_info_t* info) { return info->addr.port; }
const snd_seq_addr_t* snd_seq_port_info_get_addr(const snd_seq_port_info_t* info) { return &info->addr; }
const char* snd_seq_port_info_get_name(const snd_seq_port_info_t* info) { return info->name; }
unsigned int snd_seq_port_info_get_capability(const snd_seq_port_info_t* info) { return info->caps; }
unsigned int snd_seq_port_info_get_type(const snd_seq_port_info_t* info) { return info->type; }
int snd_seq_port_info_get_midi_channels(const snd_seq_port_info_t* info) { return info->channels; }
int snd_seq_port_info_get_port_specified(const snd_seq_port_info_t* info) { return info->specified; }
void snd_seq_port_info_set_client(snd_seq_port_info_t* info, int client) { info->addr.client = (unsigned char)client; }
// -1 starts a query; the kernel's port numbers are 0 to 255.
void snd_seq_port_info_set_port(snd_seq_port_info_t* info, int port)
{
    info->addr.port = (unsigned char)port;
    info->cursor = port;
}
void snd_seq_port_info_set_addr(snd_seq_port_info_t* info, const snd_seq_addr_t* addr)
{
    info->addr = *addr;
    info->cursor = addr->port;
}
void snd_seq_port_info_set_name(snd_seq_port_info_t* info, const char* name) { copyName(info->name, name); }
void snd_seq_port_info_set_capability(snd_seq_port_info_t* info, unsigned int caps) { info->caps = caps; }
void snd_seq_port_info_set_type(snd_seq_port_info_t* info, unsigned int type) { info->type = type; }
void snd_seq_port_info_set_midi_channels(snd_seq_port_info_t* info, int channels) { info->channels = channels; }
void snd_seq_port_info_set_port_specified(snd_seq_port_info_t* info, int val) { info->specified = val; }

// Without the specified flag, -1 leaves the choice of number to the kernel. The number the port
// got is written back to addr, where the caller reads it; on an error the container is unchanged.
int snd_seq_create_port(snd_seq_t* seq, snd_seq_port_info_t* info)
{
    int wanted = info->specified ? info->addr.port : -1;
    int port = kernel().createPort(seq->client, wanted, info->name, info->caps, info->type);
    if (port < 0) return port;
    info->addr = snd_seq_addr_t{(unsigned char)seq->client, (unsigned char)port};
    return 0;
}

int snd_seq_create_simple_port(snd_seq_t* seq, const char* name, unsigned int caps, unsigned int type)
{
    // A std::string cannot be built from a null pointer, so a null name becomes an empty one.
    return kernel().createPort(seq->client, -1, name ? name : "", caps, type);
}

int snd_seq_delete_port(snd_seq_t* seq, int port) { return kernel().deletePort(seq->client, port); }
int snd_seq_delete_simple_port(snd_seq_t* seq, int port) { return kernel().deletePort(seq->client, port); }

int snd_seq_get_any_port_info(snd_seq_t*, int client, int port, snd_seq_port_info_t* info)
{
    kxseq::PortInfo found;
    if (!kernel().portInfo(client, port, found)) return -ENOENT;
    fillPortInfo(info, found);
    return 0;
}

int snd_seq_get_port_info(snd_seq_t* seq, int port, snd_seq_port_info_t* info)
{
    return snd_seq_get_any_port_info(seq, seq->client, port, info);
}

// Lists the ports of the client in addr, going on after cursor rather than addr.port. The caller
// sets the client and port -1 once, then repeats the call with the same container until -ENOENT.
int snd_seq_query_next_port(snd_seq_t*, snd_seq_port_info_t* info)
{
    kxseq::PortInfo found;
    if (!kernel().nextPort(info->addr.client, info->cursor, found)) return -ENOENT;
    fillPortInfo(info, found);
    info->cursor = found.port;
    return 0;
}

// Subscriptions.

size_t snd_seq_port_subscribe_sizeof(void) { return sizeof(snd_seq_port_subscribe_t); }
int snd_seq_port_subscribe_malloc(snd_seq_port_subscribe_t** ptr) { return allocate(ptr); }
void snd_seq_port_subscribe_free(snd_seq_port_subscribe_t* ptr) { std::free(ptr); }
const snd_seq_addr_t* snd_seq_port_subscribe_get_sender(const snd_seq_port_subscribe_t* info) { return &info->sender; }
const snd_seq_addr_t* snd_seq_port_subscribe_get_dest(const snd_seq_port_subscribe_t* info) { return &info->dest; }
int snd_seq_port_subscribe_get_exclusive(const snd_seq_port_subscribe_t* info) { return info->exclusive; }
void snd_seq_port_subscribe_set_sender(snd_seq_port_subscribe_t* info, const snd_seq_addr_t* addr)
{
    info->sender = *addr;
}
void snd_seq_port_subscribe_set_dest(snd_seq_port_subscribe_t* info, const snd_seq_addr_t* addr) { info->dest = *addr; }
void snd_seq_port_subscribe_set_exclusive(snd_seq_port_subscribe_t* info, int val) { info->exclusive = val; }
void snd_seq_port_subscribe_set_queue(snd_seq_port_subscribe_t* info, int q) { info->queue = q; }
void snd_seq_port_subscribe_set_time_update(snd_seq_port_subscribe_t* info, int val) { info->timeUpdate = val; }
void snd_seq_port_subscribe_set_time_real(snd_seq_port_subscribe_t* info, int val) { info->timeReal = val; }

// The calling client is passed along separately from the two addresses, so the request can name
// ports that belong to other clients.
int snd_seq_subscribe_port(snd_seq_t* seq, snd_seq_port_subscribe_t* sub)
{
    return kernel().subscribe(seq->client, sub->sender, sub->dest, sub->exclusive != 0);
}

int snd_seq_unsubscribe_port(snd_seq_t* seq, snd_seq_port_subscribe_t* sub)
{
    return kernel().unsubscribe(seq->client, sub->sender, sub->dest);
}

int snd_seq_connect_from(snd_seq_t* seq, int myPort, int client, int port)
{
    return subscribeAs(seq, myPort, client, port, false, true);
}

int snd_seq_connect_to(snd_seq_t* seq, int myPort, int client, int port)
{
    return subscribeAs(seq, myPort, client, port, true, true);
}

int snd_seq_disconnect_from(snd_seq_t* seq, int myPort, int client, int port)
{
    return subscribeAs(seq, myPort, client, port, false, false);
}

int snd_seq_disconnect_to(snd_seq_t* seq, int myPort, int client, int port)
{
    return subscribeAs(seq, myPort, client, port, true, false);
}

// Events.

ssize_t snd_seq_event_length(snd_seq_event_t* ev)
{
    bool variable = (ev->flags & SND_SEQ_EVENT_LENGTH_MASK) != SND_SEQ_EVENT_LENGTH_FIXED;
    return ssize_t(sizeof(snd_seq_event_t) + (variable ? ev->data.ext.len : 0));
}

// There is nothing to free: an event from snd_seq_event_input lives inside the handle, and the
// next input call reuses its place.
int snd_seq_free_event(snd_seq_event_t*) { return 0; }

// Goes past pending, so the event overtakes any that were written with snd_seq_event_output and
// not yet drained.
int snd_seq_event_output_direct(snd_seq_t* seq, snd_seq_event_t* ev) { return kernel().deliver(seq->client, *ev); }

// Queues a copy and returns the number of events pending. -EINVAL means the event is larger than
// the whole buffer, -EAGAIN that it would fit after a drain. With the default 16384 bytes, 585
// events of 28 bytes fit (16380) and the next one gets -EAGAIN.
int snd_seq_event_output_buffer(snd_seq_t* seq, snd_seq_event_t* ev)
{
    StoredEvent stored = kxseq::storeEvent(*ev);
    if (stored.bytes() > seq->outputBufferSize) return -EINVAL;
    if (seq->pendingBytes + stored.bytes() > seq->outputBufferSize) return -EAGAIN;
    // Must come before the move, which takes the data that bytes() counts.
    seq->pendingBytes += stored.bytes();
    seq->pending.push_back(std::move(stored));
    return int(seq->pending.size());
}

// Drains only when the buffer is full. After a successful drain pending is empty, and an oversized
// event was already turned away with -EINVAL, so the second attempt has room. If the drain fails,
// the new event is not queued.
int snd_seq_event_output(snd_seq_t* seq, snd_seq_event_t* ev)
{
    int result = snd_seq_event_output_buffer(seq, ev);
    if (result != -EAGAIN) return result;
    if (int error = drain(seq); error < 0) return error;
    return snd_seq_event_output_buffer(seq, ev);
}

int snd_seq_drain_output(snd_seq_t* seq) { return drain(seq); }
int snd_seq_event_output_pending(snd_seq_t* seq) { return int(seq->pendingBytes); }

int snd_seq_drop_output(snd_seq_t* seq)
{
    seq->pending.clear();
    seq->pendingBytes = 0;
    return 0;
}

int snd_seq_drop_output_buffer(snd_seq_t* seq) { return snd_seq_drop_output(seq); }

// Asks the kernel only when fetched is empty, then hands out one event, valid until the next call
// that takes one. The result is the number of bytes still in fetched; 0 says nothing about events
// waiting in the kernel.
int snd_seq_event_input(snd_seq_t* seq, snd_seq_event_t** ev)
{
    *ev = nullptr;
    if (seq->fetched.empty()) {
        if (int result = fetch(seq); result < 0) {
            // An overflow loses what the library had read too.
            if (result == -ENOSPC) seq->fetched.clear();
            return result;
        }
    }
    seq->current = std::move(seq->fetched.front());
    seq->fetched.pop_front();
    // Taken after the move, so that ext.ptr refers to the data current now owns.
    seq->currentView = seq->current.view();
    *ev = &seq->currentView;
    size_t remaining = 0;
    for (const StoredEvent& e : seq->fetched) remaining += e.bytes();
    return int(remaining);
}

// Returns the number of events in fetched, first filling it from the kernel if it is empty and the
// caller asks for that. The handle is made non-blocking for this one read, so the call does not
// wait; -EAGAIN then simply means 0 events.
int snd_seq_event_input_pending(snd_seq_t* seq, int fetchSequencer)
{
    if (seq->fetched.empty() && fetchSequencer) {
        bool nonblock = seq->nonblock;
        seq->nonblock = true;
        int result = fetch(seq);
        // Restored before the error check, so that an early return cannot leave a blocking handle
        // non-blocking.
        seq->nonblock = nonblock;
        if (result < 0 && result != -EAGAIN) return result;
    }
    return int(seq->fetched.size());
}

// Empties the library's side only; events waiting in the kernel's pool arrive with the next read.
int snd_seq_drop_input_buffer(snd_seq_t* seq)
{
    seq->fetched.clear();
    return 0;
}

// Empties both stages, the library's buffer and the kernel's pool. The event handed out last is
// kept in current and stays valid.
int snd_seq_drop_input(snd_seq_t* seq)
{
    seq->fetched.clear();
    kernel().dropInput(seq->client);
    return 0;
}

// poll(), so that a test can make it fail.

int poll(struct pollfd* fds, nfds_t nfds, int timeout)
{
    using PollFunction = int (*)(struct pollfd*, nfds_t, int);
    // RTLD_NEXT finds the next definition after this one, the C library's; calling poll by name
    // here would recurse.
    static PollFunction real = reinterpret_cast<PollFunction>(dlsym(RTLD_NEXT, "poll"));
    if (g_anyFailure.load()) {
        int client = -1, error = 0;
        {
            // The values are copied and the lock released before pollFd takes the kernel's lock,
            // so the two are not held together.
            std::lock_guard<std::mutex> lock(g_failMutex);
            client = g_pollFailClient;
            error = g_pollFailError;
        }
        int fd = client >= 0 ? kernel().pollFd(client) : -1;
        // Fails only a call that watches the chosen client's descriptor; other polls in the
        // process go through. The fd >= 0 test keeps a missing descriptor from matching negative
        // entries, which poll ignores.
        for (nfds_t i = 0; fd >= 0 && i < nfds; ++i) {
            if (fds[i].fd == fd) {
                errno = error;
                return -1;
            }
        }
    }
    return real(fds, nfds, timeout);
}

// The control functions.

int kxSeqAddHardwareClient(const char* clientName, const char* portName, unsigned caps, size_t wireBytes, int number)
{
    return kernel().addHardware(clientName, portName, caps, wireBytes, number);
}

int kxSeqRemoveClient(int client) { return kernel().removeKernelClient(client); }

int kxSeqHardwarePlay(int client, int port, const unsigned char* bytes, size_t count)
{
    return kernel().hardwarePlay(client, port, bytes, count);
}

size_t kxSeqHardwareWire(int client, int port, unsigned char* bytes, size_t size)
{
    return kernel().hardwareWire(client, port, bytes, size);
}

unsigned long kxSeqHardwareDropped(int client, int port) { return kernel().hardwareDropped(client, port); }
int kxSeqHoldInput(int client, int hold) { return kernel().holdInput(client, hold != 0); }
int kxSeqInputPool(int client) { return kernel().inputPool(client); }

// A second call for the same function replaces the first result.
void kxSeqFail(const char* function, int result)
{
    std::lock_guard<std::mutex> lock(g_failMutex);
    g_failures[function] = result;
    g_anyFailure = true;
}

// One client at a time: a later call replaces the earlier client and error.
void kxSeqFailPoll(int client, int error)
{
    std::lock_guard<std::mutex> lock(g_failMutex);
    g_pollFailClient = client;
    g_pollFailError = error;
    g_anyFailure = true;
}

// The error number can stay as it is, because poll() looks for no descriptor while the client is
// -1.
void kxSeqHeal(void)
{
    std::lock_guard<std::mutex> lock(g_failMutex);
    g_failures.clear();
    g_pollFailClient = -1;
    g_anyFailure = false;
}

}  // extern "C"
