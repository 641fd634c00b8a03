// The Zuna engine library's entry point and the records that cross it.
//
// The library exports one C function, zunaOpcode. A host loads the library at run time
// (LoadLibrary / dlopen), looks the entry up by its name "zunaOpcode" and drives every
// engine and every view through it: a handle, an opcode, six integer-or-pointer
// arguments (pointer-sized here; arguments an opcode does not list are 0) and a float
// that no opcode reads (pass 0.0f).
//
// Threads: every opcode is called on the host's application thread, except KSE_PROCESS,
// which the host calls on its audio (or offline render) thread. KSE_CHUNK_SAVE,
// KSE_CHUNK_LOAD, KSE_SET_FORMAT, KSE_START and KSE_STOP may run on the application
// thread while KSE_PROCESS renders a block of the same engine: the engine hands their
// effect to the audio thread at the start of its next block, without a lock on the
// audio side. KSE_DESTROY must not overlap any other call on that engine.
#pragma once

#include <cstdint>

// ---- Opcodes ---------------------------------------------------------------------
//
// | opcode              | handle        | arguments                                          |
// |---------------------|---------------|----------------------------------------------------|
// | KSE_VERSION         | 0             | 1: char buffer of at least KSE_VERSION_TEXT_SIZE   |
// | KSE_CREATE          | 0             | 1: const KSE_CREATE_RECORD*; 2: intptr_t* handle   |
// | KSE_DESTROY         | engine        | -                                                  |
// | KSE_SET_FORMAT      | engine        | 4: sample rate in Hz; 5: block size in frames      |
// | KSE_STOP            | engine        | -                                                  |
// | KSE_START           | engine        | 4: offline flag (0 or 1)                           |
// | KSE_PROCESS         | engine        | 1: const KSE_EVENT_BLOCK* (or 0: no events);       |
// |                     |               | 2: float* const* outputs (left, right); 4: frames  |
// | KSE_CHUNK_SAVE      | engine        | 1: const void** data; 2: uint32_t* size            |
// | KSE_CHUNK_LOAD      | engine        | 1: const void* data; 4: size in bytes              |
// | KSE_VIEW_REGISTER   | engine, model | 1: view handle                                     |
// | KSE_VIEW_UNREGISTER | engine, model | 1: view handle                                     |
// | KSE_VIEW_CREATE     | 0, or model   | 1: UTF-8 path of the view's description file;      |
// |                     |               | 2: intptr_t* view handle; 3: engine or 0;          |
// |                     |               | 4: 0 instrument view, 1 model view                 |
// | KSE_VIEW_DESTROY    | view          | -                                                  |
// | KSE_VIEW_ATTACH     | view          | 1: native parent window (HWND)                     |
// | KSE_VIEW_IDLE       | view          | -                                                  |
// | KSE_VIEW_GET_SIZE   | view          | 1: int* height; 2: int* width (pixels)             |
//
// A "model" handle is a host object implementing korvex::Zuna::ModelInterface
// (<zuna/ZunaModel.h>); the library tells it apart from an engine handle.
//
// ---- Views -----------------------------------------------------------------------
//
// A view is one child window drawn from a description file. Every view opcode runs on
// the application thread, the thread that owns the native windows; the view's window
// procedure runs there too (the host's message loop).
//
// Handles. KSE_VIEW_CREATE writes an opaque view handle (never an address, never
// reused while the library is loaded). A view opcode given a handle that is not a live
// view of this library (0, destroyed, an engine's or anything else) answers
// KSE_RESULT_FAILED and reads nothing through it.
//
// Kinds. Argument 4 of KSE_VIEW_CREATE says which: 0 is the instrument view, whose
// controls edit an engine's parameters (handle 0; argument 3 the engine it shows at
// once, or 0 for none yet). 1 is a model view, whose controls show and edit a host
// model's parameters by number (handle: the model, which is neither 0 nor a handle of
// this library; argument 3 is 0). Any other kind, or a handle or argument 3 that does
// not fit the kind, is refused (KSE_RESULT_FAILED); the handle written is then 0.
//
// Registration. An instrument view shows and edits the engine it is registered with:
// KSE_VIEW_REGISTER (handle: a live engine; argument 1: the view) makes it that engine,
// replacing any other; a handle that is no live engine is refused (KSE_RESULT_FAILED).
// KSE_VIEW_UNREGISTER (handle: the engine; argument 1: the view) ends it, and is refused
// for an engine the view is not registered with. KSE_DESTROY of an engine unregisters
// its views. A view registered with no engine keeps the values it showed last (its
// gestures then change what it shows only) and shows no breath, note or peak.
// A model view registers only with the model it was made with (any other handle is
// refused): KSE_VIEW_REGISTER adds it to the model's views (addView) and asks the
// model to notify its views (notifyViews), so the view shows the model's values at
// once. KSE_VIEW_UNREGISTER (handle: that model) and KSE_VIEW_DESTROY remove it
// (removeView) before anything else; unregistered, its gestures change what it shows
// only and its buttons do nothing. The model must outlive its registration.
//
// Life. KSE_VIEW_CREATE reads and checks the whole description file (UTF-8 path); a
// file that cannot be read, is not well-formed XML, or does not describe a view the
// library can draw (see data/zuna/ZunaSetup.xml for the instrument view and
// data/gui/ZefConfiguration.xml for a model view: element and attribute names, ranges
// inside the engine's, parameter numbers for a model, geometry inside the view) makes
// no view and answers
// KSE_RESULT_BAD_DESCRIPTION. KSE_VIEW_GET_SIZE answers the size the file gives.
// KSE_VIEW_ATTACH makes the view's window, a visible child of the given native window
// (a second attach moves the view to the new parent: the old window is destroyed).
// The parent may be destroyed before the view: the view's window goes with it, and
// KSE_VIEW_IDLE, KSE_VIEW_UNREGISTER and KSE_VIEW_DESTROY of that view stay harmless.
// KSE_VIEW_DESTROY destroys the window if it still exists, then the view.
//
// Idle. KSE_VIEW_IDLE, once per host timer tick (50 ms), reads the engine's breath
// (the last breath controller value), the note being played (the newest held note)
// and output peak, which the audio thread publishes lock-free in KSE_PROCESS, and the
// engine's parameters (changed by a chunk load or another view), and invalidates the
// parts of the window whose shown value changed; the host's message loop paints them.
// A registered model view asks its model to notify its views instead (the model never
// pushes on its own) and shows the values it is handed.
//
// Gestures. A control has the range [min, max] its description gives and a position
// p in [0, 1]: p = (v - min) / (max - min), or, for a control with taper="log",
// p = ln(v / min) / ln(max / min). Computed in double precision; the value handed to
// the engine is the result rounded to a 32-bit float. A gesture reaches the control
// under the pointer: a knob with its label and value lines, a choice's box with its
// label.
// - Mouse wheel over a control: each WHEEL_DELTA (120 units, one notch; smaller turns
//   add up until they make one) away from the user moves p up by 1/100, toward the
//   user down by 1/100. A control with a step (step="s", and every choice, step 1)
//   moves by one step per notch instead: v + notches * s.
// - Vertical drag: press the left button on a control and move the pointer. With the
//   pointer N pixels above the point where the button went down, p = p0 + N / 200
//   (p0: the position when the button went down; below it, N is negative); horizontal
//   motion changes nothing. A stepped control takes the value of that p rounded to
//   the nearest min + k * s.
// Then p (or v) is clamped to the range. Each change goes to the registered engine at
// once (the next KSE_PROCESS block plays it, the next KSE_CHUNK_SAVE holds it), or to
// the model's setParameter (group 0, the control's number, the value).
// - Buttons (model views): pressing the left button over a button and releasing it
//   over the same button presses it; a parameter button sends its value to its
//   parameter (setParameter), a file button opens an open or save dialog (modal, owned
//   by the view's top-level window, files of the button's extension) and, when a file
//   is chosen, sends its command with the path (onCTRLCommand: tag 0, the command, the
//   path, 0). A value display takes no gesture.
enum : int32_t {
    KSE_VERSION = 8,
    KSE_CREATE = 9,
    KSE_DESTROY = 10,
    KSE_SET_FORMAT = 11,
    KSE_STOP = 12,
    KSE_START = 13,
    KSE_PROCESS = 15,
    KSE_CHUNK_SAVE = 18,
    KSE_CHUNK_LOAD = 19,
    KSE_VIEW_REGISTER = 21,
    KSE_VIEW_UNREGISTER = 22,
    KSE_VIEW_CREATE = 23,
    KSE_VIEW_DESTROY = 24,
    KSE_VIEW_ATTACH = 25,
    KSE_VIEW_IDLE = 26,
    KSE_VIEW_GET_SIZE = 27,
};

// ---- Results ---------------------------------------------------------------------
enum : int32_t {
    KSE_RESULT_OK = 0,
    KSE_RESULT_FAILED = 1,          // bad handle, missing pointer, value out of range
    KSE_RESULT_CHUNK_REFUSED = 2,   // a state chunk that fails its checks; nothing changed
    KSE_RESULT_UNKNOWN_OPCODE = 3,  // an opcode the library does not handle
    KSE_RESULT_NO_VIEW = 4,         // the library makes no view of that kind
    KSE_RESULT_BAD_DESCRIPTION = 5, // a view description file that is missing, unreadable
                                    // or describes no view the library can draw
};

// KSE_VERSION writes at most this many bytes, the terminating NUL included.
inline constexpr int KSE_VERSION_TEXT_SIZE = 32;

// The most events one KSE_PROCESS call takes.
inline constexpr uint32_t KSE_MAX_EVENTS = 1024;

// ---- Records ---------------------------------------------------------------------

// What KSE_CREATE reads. The library copies what it keeps; the record and the path
// need to live only during the call.
struct KSE_CREATE_RECORD {
    int32_t reserved;        // 0
    int32_t interfaceLevel;  // 2
    int32_t compatibility;   // 1 when the host runs in compatibility mode, else 0
    const char* dataPath;    // UTF-8, NUL-terminated: the data installation folder (may be null)
};

// One MIDI event: the host's 16-byte event record, byte for byte.
struct KSE_MIDI_EVENT {
    uint8_t status;        // status byte with the channel in its low four bits
    uint8_t data1;
    uint8_t data2;
    uint8_t spare;         // 0
    uint32_t frameOffset;  // frame inside the block at which the event takes effect
    uint32_t timeStamp;    // milliseconds; not read by the engine
    float value;           // not read by the engine
};
static_assert(sizeof(KSE_MIDI_EVENT) == 16, "the event record is 16 bytes");

// The events of one KSE_PROCESS call, in the order they are to take effect. A count
// above KSE_MAX_EVENTS is read as KSE_MAX_EVENTS. Offsets at or past the block's end
// take effect on its last frame; an offset below its predecessor's takes effect at the
// predecessor's frame (events are never moved back in time).
struct KSE_EVENT_BLOCK {
    uint32_t count;
    KSE_MIDI_EVENT events[KSE_MAX_EVENTS];
};
static_assert(sizeof(KSE_EVENT_BLOCK) == 4 + 16 * 1024, "count followed by 1024 records");

// ---- Entry point -----------------------------------------------------------------

// KSE_CHUNK_SAVE: the chunk memory belongs to the engine; it stays valid and unchanged
// until the next KSE_CHUNK_SAVE or KSE_CHUNK_LOAD of that engine, or its KSE_DESTROY.
// KSE_CHUNK_LOAD: the engine copies what it needs during the call; a chunk that fails
// its checks is refused with KSE_RESULT_CHUNK_REFUSED and leaves the engine unchanged.
typedef int32_t (*ZunaOpcodeProc)(intptr_t handle, int32_t opcode, intptr_t a1, intptr_t a2,
                                  intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6, float f);

// The library exports it with C linkage and default visibility; hosts reach it through
// LoadLibrary/GetProcAddress (or dlopen/dlsym) as a ZunaOpcodeProc, never by linking.
extern "C" int32_t zunaOpcode(intptr_t handle, int32_t opcode, intptr_t a1, intptr_t a2,
                              intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6, float f);
