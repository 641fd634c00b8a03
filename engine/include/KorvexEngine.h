/* The host engine's interface for hosts: KorvexEngine.so exports one function,
 * engineOpcode, and every operation of the engine is an opcode number sent through it.
 *
 * A host loads the library (or links it) and calls engineOpcode from one thread at a
 * time, its application thread; the engine is not safe for concurrent calls. The first
 * call of any opcode makes the engine's manager and opens the log file; 262 shuts the
 * engine down and closes the log, and the next call starts a new manager with a new log.
 *
 * Arguments a1 to a5 are pointer-sized integers: each is an integer or a pointer as the
 * opcode defines. By habit a1 and a2 carry pointers (results are written through them),
 * a3 a slot, index, device id or channel, a4 a second value and a5 a size. f is read only
 * by the gain setters. Pointers refer to caller-owned memory that the engine uses only
 * during the call, except the callback and user data of KE_ENGINE_INITIALIZE.
 *
 * This header is valid C and C++. The containers that some opcodes take by pointer
 * (argument lists, device id lists) exist only for C++ hosts.
 */
#ifndef KORVEX_ENGINE_H
#define KORVEX_ENGINE_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define KE_ENGINE_EXPORT __attribute__((visibility("default")))
#else
#define KE_ENGINE_EXPORT
#endif

#ifdef __cplusplus
#define KE_STATIC_ASSERT(condition, text) static_assert(condition, text)
#else
#define KE_STATIC_ASSERT(condition, text) _Static_assert(condition, text)
#endif

/* Opcodes. Every named opcode writes an information line with its name into the log
 * before it looks at its arguments (KE_ENGINE_STATUS_POLL and KE_ENGINE_MIDI_POSITION_GET
 * excepted). Numbers that are not listed here are never handled: they answer
 * KE_RESULT_UNHANDLED without writing a log line. */
enum KorvexEngineOpcode {
    /* Engine. */
    KE_ENGINE_VERSION = 260,          /* a1: char buffer of at least 7 bytes */
    KE_ENGINE_INITIALIZE = 261,       /* a1: EngineHostCallback or 0; a2: user data or 0 */
    KE_ENGINE_SHUTDOWN = 262,
    KE_ENGINE_STATUS_POLL = 263,      /* no log line; always KE_RESULT_UNHANDLED */
    KE_ENGINE_OFFLINE_SET = 265,      /* a3: 1 renders offline */

    /* Audio device. List opcodes are sent twice: a1 null for the count (into a2),
     * then with an array of a3 items. */
    KE_ENGINE_AUDIODEVICE_LIST = 280,             /* a1: AudioDeviceRecord[]; a2: int32_t* count; a3: capacity */
    KE_ENGINE_AUDIODEVICE_SET = 281,              /* a3: device id, -1 for none */
    KE_ENGINE_AUDIODEVICE_GET = 282,              /* a1: int32_t* id */
    KE_ENGINE_AUDIODEVICE_SHOWPANEL = 283,        /* a1: parent window */
    KE_ENGINE_AUDIODEVICE_SAMPLERATE_LIST = 284,  /* a1: int32_t[]; a2: int32_t* count; a3: capacity */
    KE_ENGINE_AUDIODEVICE_BUFFERSIZE_LIST = 285,  /* a1: int32_t[]; a2: int32_t* count; a3: capacity */
    KE_ENGINE_AUDIODEVICE_SETTINGS = 286,         /* a3: sample rate; a4: buffer size */
    KE_ENGINE_AUDIODEVICE_SETTINGS_GET = 287,     /* a1: int32_t* rate; a2: int32_t* buffer size */
    KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_SET = 288, /* a3: pair index */
    KE_ENGINE_AUDIODEVICE_LATENCY_GET = 289,      /* a1: float* milliseconds */
    KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_GET = 290, /* a1: int32_t* pair index */

    /* Audio transport. */
    KE_ENGINE_AUDIO_START = 300,
    KE_ENGINE_AUDIO_STOP = 301,
    KE_ENGINE_AUDIO_ISPLAYING = 302,  /* a1: uint8_t* */

    /* MIDI file player. */
    KE_ENGINE_MIDI_PLAY = 303,
    KE_ENGINE_MIDI_STOP = 304,
    KE_ENGINE_MIDI_SEEK = 305,          /* a3: percent of the file */
    KE_ENGINE_MIDI_POSITION_GET = 306,  /* a1: double* fraction; no log line */
    KE_ENGINE_MIDI_LOAD = 307,          /* a1: UTF-8 path */

    /* Custom module and instrument slots. */
    KE_ENGINE_CUSTOM_MODULE_ADD = 320,
    KE_ENGINE_INSTRUMENT_ADD = 330,
    KE_ENGINE_INSTRUMENT_REMOVE = 331,        /* a3: slot */
    KE_ENGINE_INSTRUMENT_GUI_SHOW = 332,      /* a1: parent window; a3: slot */
    KE_ENGINE_INSTRUMENT_GUI_CLOSE = 333,     /* a3: slot */
    KE_ENGINE_INSTRUMENT_GUI_ISSHOWN = 334,   /* a1: uint8_t*; a3: slot */
    KE_ENGINE_INSTRUMENT_GAINDRY_SET = 337,   /* a3: slot; f: linear gain */
    KE_ENGINE_INSTRUMENT_GAINDRY_GET = 338,   /* a1: float*; a3: slot */
    KE_ENGINE_INSTRUMENT_CHUNK_SAVE = 354,    /* a1: void** data; a2: uint32_t* size; a3: slot */
    KE_ENGINE_INSTRUMENT_CHUNK_SAVE_END = 355, /* a3: slot */
    KE_ENGINE_INSTRUMENT_CHUNK_LOAD = 356,    /* a1: data; a3: slot; a5: size */

    /* Gains, statistics and MIDI devices. */
    KE_ENGINE_MASTER_GAIN_SET = 506,     /* f: linear gain */
    KE_ENGINE_MASTER_GAIN_GET = 507,     /* a1: float* */
    KE_ENGINE_AUDIOSTAT_GET = 508,       /* a1: AudioStatRecord*; a3: channel */
    KE_ENGINE_MIDIDEVICE_LIST = 509,     /* a1: MIDIDeviceRecord[]; a2: int32_t* count; a3: capacity; a4: direction */
    KE_ENGINE_MIDIDEVICE_GET = 510,      /* a1: int32_t* id; a3: MIDI device id */
    KE_ENGINE_MIDIDEVICE_ENABLE = 511,   /* a3: MIDI device id; a4: -1 disables */
    KE_ENGINE_MIDIDEVICE_GETUSED = 512,  /* a1: korvex::EngineDeviceIdList*; a3: direction */

    /* Recording. */
    KE_ENGINE_RECORDING_FILE_SET = 530,  /* a1: UTF-8 path; a3: container; a4: bits; a5: extensible */
    KE_ENGINE_RECORDING_START = 531,
    KE_ENGINE_RECORDING_STOP = 532,

    /* Program arguments. */
    KE_ENGINE_APP_ARGUMENTS_SET = 533,   /* a1: const korvex::EngineArgumentList* */
    KE_ENGINE_APP_ARGUMENTS_GET = 534    /* a1: korvex::EngineArgumentList* */
};

/* Results of engineOpcode. */
enum KorvexEngineResult {
    KE_RESULT_DONE = 0,
    KE_RESULT_FAILED = 1,                /* refused or failed */
    KE_RESULT_UNHANDLED = 3,             /* no result of its own */
    KE_RESULT_AUDIO_REFUSED = 7,         /* audio start or stop refused */
    KE_RESULT_MIDI_INIT_FAILED = 9,      /* the MIDI device was made but did not open */
    KE_RESULT_NO_AUDIOFILE_LIBRARY = 11  /* recording without the audio-file library */
};

/* Host-API codes of AudioDeviceRecord.hostApi. */
enum KorvexEngineHostApi {
    KE_HOSTAPI_MME = 0,
    KE_HOSTAPI_DIRECTSOUND = 1,
    KE_HOSTAPI_ASIO = 2,
    KE_HOSTAPI_WASAPI = 3,
    KE_HOSTAPI_ALSA = 4,
    KE_HOSTAPI_JACK = 5,
    KE_HOSTAPI_OSS = 6,
    KE_HOSTAPI_COREAUDIO = 10
};

/* Codes of the host callback. */
enum KorvexEngineHostCode {
    KE_HOST_NOTIFY = 0,              /* i1, i2, value: what the engine reports */
    KE_HOST_CPU_LOAD = 3,            /* value: audio stream CPU load, fraction of the time */
    KE_HOST_DISK_LOAD = 4,           /* value: disk writer load while recording, else 0 */
    KE_HOST_RECORDING_POSITION = 5   /* i3: file size in KiB; i4: recorded whole seconds */
};

/* The host's callback, stored by KE_ENGINE_INITIALIZE. The engine calls it on the thread
 * that sends KE_ENGINE_STATUS_POLL, inside that call; the callback may do anything but
 * call engineOpcode. Its result is not read. */
typedef int32_t (*EngineHostCallback)(int32_t code, intptr_t i1, intptr_t i2, intptr_t i3,
                                      intptr_t i4, intptr_t i5, float value, void* userData);

/* One audio device (148 bytes, little-endian). */
typedef struct AudioDeviceRecord {
    int32_t id;                 /* the device id */
    int32_t hostApi;            /* KorvexEngineHostApi */
    char name[128];             /* zero-terminated, cut to 127 bytes */
    uint8_t isAsio;             /* 1 when hostApi is KE_HOSTAPI_ASIO */
    uint8_t reserved[3];        /* not written by the engine */
    int32_t defaultSampleRate;  /* Hz, truncated */
    int32_t maxOutputChannels;
} AudioDeviceRecord;

/* One MIDI device (260 bytes). */
typedef struct MIDIDeviceRecord {
    int32_t id;                 /* the MIDI device id */
    char name[256];             /* zero-terminated, cut to 255 bytes */
} MIDIDeviceRecord;

/* Statistics of one output channel (16 bytes). Reading them clears clipped and
 * meterPeak. */
typedef struct AudioStatRecord {
    uint8_t clipped;            /* a sample above full scale since the last read */
    uint8_t reserved[3];        /* not written by the engine */
    float meterPeak;            /* highest decaying-meter value since the last read */
    float heldPeak;             /* held peak of absolute sample values */
    float lastPeak;             /* largest-magnitude sample of the last block, signed */
} AudioStatRecord;

/* One MIDI event inside an audio block (16 bytes). */
typedef struct MIDIEvent {
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
    uint8_t spare;
    uint32_t frameOffset;       /* frame inside the block */
    uint32_t timeStamp;         /* milliseconds of the multimedia timer */
    float value;
} MIDIEvent;

KE_STATIC_ASSERT(sizeof(AudioDeviceRecord) == 148, "AudioDeviceRecord is 148 bytes");
KE_STATIC_ASSERT(offsetof(AudioDeviceRecord, name) == 8, "AudioDeviceRecord.name at 8");
KE_STATIC_ASSERT(offsetof(AudioDeviceRecord, isAsio) == 136, "AudioDeviceRecord.isAsio at 136");
KE_STATIC_ASSERT(offsetof(AudioDeviceRecord, defaultSampleRate) == 140,
                 "AudioDeviceRecord.defaultSampleRate at 140");
KE_STATIC_ASSERT(offsetof(AudioDeviceRecord, maxOutputChannels) == 144,
                 "AudioDeviceRecord.maxOutputChannels at 144");
KE_STATIC_ASSERT(sizeof(MIDIDeviceRecord) == 260, "MIDIDeviceRecord is 260 bytes");
KE_STATIC_ASSERT(offsetof(MIDIDeviceRecord, name) == 4, "MIDIDeviceRecord.name at 4");
KE_STATIC_ASSERT(sizeof(AudioStatRecord) == 16, "AudioStatRecord is 16 bytes");
KE_STATIC_ASSERT(offsetof(AudioStatRecord, meterPeak) == 4, "AudioStatRecord.meterPeak at 4");
KE_STATIC_ASSERT(offsetof(AudioStatRecord, heldPeak) == 8, "AudioStatRecord.heldPeak at 8");
KE_STATIC_ASSERT(offsetof(AudioStatRecord, lastPeak) == 12, "AudioStatRecord.lastPeak at 12");
KE_STATIC_ASSERT(sizeof(MIDIEvent) == 16, "MIDIEvent is 16 bytes");
KE_STATIC_ASSERT(offsetof(MIDIEvent, frameOffset) == 4, "MIDIEvent.frameOffset at 4");
KE_STATIC_ASSERT(offsetof(MIDIEvent, timeStamp) == 8, "MIDIEvent.timeStamp at 8");
KE_STATIC_ASSERT(offsetof(MIDIEvent, value) == 12, "MIDIEvent.value at 12");

#ifdef __cplusplus
extern "C" {
#endif

/* The engine's one entry point. Returns a KorvexEngineResult. */
KE_ENGINE_EXPORT int32_t engineOpcode(int32_t opcode, intptr_t a1, intptr_t a2, intptr_t a3,
                                      intptr_t a4, intptr_t a5, float f);

/* The type of engineOpcode, for hosts that look it up with dlsym. */
typedef int32_t (*EngineOpcodeFunction)(int32_t opcode, intptr_t a1, intptr_t a2, intptr_t a3,
                                        intptr_t a4, intptr_t a5, float f);

#ifdef __cplusplus
}  /* extern "C" */

#include <string>
#include <vector>

namespace korvex {

/* The program's argument list of KE_ENGINE_APP_ARGUMENTS_SET and _GET: UTF-8 strings,
 * program path first. */
typedef std::vector<std::string> EngineArgumentList;
/* The device id list that KE_ENGINE_MIDIDEVICE_GETUSED appends to. */
typedef std::vector<int32_t> EngineDeviceIdList;

using ::AudioDeviceRecord;
using ::AudioStatRecord;
using ::MIDIDeviceRecord;
using ::MIDIEvent;

}  // namespace korvex
#endif

#endif /* KORVEX_ENGINE_H */
