#include "engine/media/AudioFile.h"

#include "engine/media/AudioFileException.h"
#include "engine/media/Sndfile.h"
#include "runtime/LogLine.h"

namespace korvex {

int AudioFile::formatWord(int container, int extensible, int bits)
{
    int major;
    switch (container) {
    case 0:
        if (extensible == 1) {
            major = SF_FORMAT_WAVEX;
            KX_LOG_I << "*writing WAVEFORMATEXTENSIBLE*";
        } else {
            major = SF_FORMAT_WAV;
            KX_LOG_I << "*writing WAVEFORMATEX*";
        }
        break;
    case 1:
        major = SF_FORMAT_AIFF;
        break;
    default:
        major = SF_FORMAT_WAV;
        KX_LOG_E << "unknown format reverting to wav";
        break;
    }
    int minor;
    switch (bits) {
    case 24:
        minor = SF_FORMAT_PCM_24;
        break;
    case 32:
        minor = SF_FORMAT_FLOAT;
        break;
    default:
        minor = SF_FORMAT_PCM_16;
        break;
    }
    return major | minor;
}

AudioFile::AudioFile(const std::string& path, int container, int extensible, int sampleRate,
                     int bits, int channels, int capacitySeconds, bool append)
    : _library(Sndfile::getInstance()),
      _handle(nullptr),
      _info(),
      _mutex(path),
      _sampleSize(4),
      _path(path),
      _requestCapacity(0),
      _closing(false)
{
    _info.samplerate = sampleRate;
    _info.channels = channels;
    _info.format = formatWord(container, extensible, bits);
    // A WAV header counts the data in 32 bits: a take past 4 GiB would claim the rest of
    // its length modulo 4 GiB. The 64-bit form of the container holds any length; the
    // library writes a take that stays below 4 GiB as a WAV file all the same.
    const int major = _info.format & SF_FORMAT_TYPEMASK;
    const bool wave = major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX;
    if (wave && !append)
        _info.format = SF_FORMAT_RF64 | (_info.format & SF_FORMAT_SUBMASK);

    if (_library != nullptr && _library->isLoaded())
        _handle = _library->sf_open(path.c_str(), append ? SFM_RDWR : SFM_WRITE, &_info);
    if (_handle == nullptr) {
        const std::string message = "Can not open file for writing : " + path;
        KX_LOG_E << message;
        throw AudioFileException(message);
    }
    if (wave && !append)
        _library->sf_command(_handle, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);

    if ((_info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_FLOAT)
        _library->sf_command(_handle, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    // The header is rewritten after every write, so the file is readable at any moment.
    _library->sf_command(_handle, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);

    _requestCapacity = static_cast<int64_t>(channels) * sampleRate * capacitySeconds;
}

AudioFile::~AudioFile() = default;

int AudioFile::getBytesPerSample() const
{
    switch (_info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 1;
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_DOUBLE:
        return 8;
    default:
        return 4;
    }
}

int64_t AudioFile::getMaxDataBytes() const
{
    // The container's 32-bit sizes count the whole file: the data and the chunks the
    // library writes around it, for which this much is left.
    constexpr int64_t kHeaderRoom = 64 * 1024;
    if ((_info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF)
        return INT64_C(0xFFFFFFFF) - kHeaderRoom;
    return -1;
}

bool AudioFile::isFloat() const
{
    const int sampleFormat = _info.format & SF_FORMAT_SUBMASK;
    return sampleFormat == SF_FORMAT_FLOAT || sampleFormat == SF_FORMAT_DOUBLE;
}

}  // namespace korvex
