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

    if (_library != nullptr && _library->isLoaded())
        _handle = _library->sf_open(path.c_str(), append ? SFM_RDWR : SFM_WRITE, &_info);
    if (_handle == nullptr) {
        const std::string message = "Can not open file for writing : " + path;
        KX_LOG_E << message;
        throw AudioFileException(message);
    }

    if ((_info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_FLOAT)
        _library->sf_command(_handle, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    // The header is rewritten after every write, so the file is readable at any moment.
    _library->sf_command(_handle, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);

    _requestCapacity = static_cast<int64_t>(channels) * sampleRate * capacitySeconds;
}

AudioFile::~AudioFile() = default;

bool AudioFile::isFloat() const
{
    const int sampleFormat = _info.format & SF_FORMAT_SUBMASK;
    return sampleFormat == SF_FORMAT_FLOAT || sampleFormat == SF_FORMAT_DOUBLE;
}

}  // namespace korvex
