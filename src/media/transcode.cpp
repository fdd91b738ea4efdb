/*
 * Converts one music file to Opus, AAC or MP3 with FFmpeg, carrying over tags and front cover.
 * Packets from the demuxer are decoded, resampled into a FIFO, cut there into frames of the
 * encoder's size, encoded and muxed through callbacks into an OutputFile. Each step returns an
 * outcome only when the conversion must end, and the new file survives only if every step
 * succeeded. Damage in the source is reported apart from failures of the conversion itself, so a
 * fault in the audio stops the work instead of being skipped over.
 */
#include "media/transcode.h"
#include "media/ogg_cover.h"
#include "media/output_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

namespace vantoli::media
{
namespace
{

using Status = TranscodeOutcome::Status;

// What FFmpeg logs while a call runs, kept for its message. Every codec of a call runs on the
// calling thread (no codec threads), so a thread's log is its own call's.
thread_local std::string* tCallLog = nullptr;

// Lower levels are more severe, so everything above AV_LOG_ERROR is dropped. The limit is tested
// before appending, so the log can pass it by one line: 399 bytes plus "; " plus a line of 255
// gives at most 656. On a thread with no CallLog alive the message is discarded.
void CollectLog(void* /*object*/, int level, const char* format, va_list args)
{
    constexpr std::size_t kMostLogBytes = 400;
    if (tCallLog == nullptr || level > AV_LOG_ERROR || tCallLog->size() >= kMostLogBytes) {
        return;
    }
    char line[256];
    std::vsnprintf(line, sizeof line, format, args);
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    // Probing decodes the first frames once more, and repeats what went wrong there.
    if (!text.empty() && tCallLog->find(text) == std::string::npos) {
        *tCallLog += (tCallLog->empty() ? "" : "; ") + text;
    }
}

// Collects the errors FFmpeg logs on this thread for as long as the object lives. The callback
// serves the whole process and is installed once; the thread's pointer selects the text it fills.
// Keep to one object per thread at a time, and destroy it on the thread that made it, because the
// destructor resets the pointer to null and not to an earlier log.
class CallLog
{
public:
    CallLog()
    {
        static std::once_flag installed;
        std::call_once(installed, [] { av_log_set_callback(CollectLog); });
        tCallLog = &m_text;
    }
    ~CallLog() { tCallLog = nullptr; }
    CallLog(const CallLog&) = delete;
    CallLog& operator=(const CallLog&) = delete;

    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

std::string ErrorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

// These deleters let unique_ptr own FFmpeg's objects. Most of the free functions want the address
// of a pointer so that they can null it; here that is the parameter, a copy, which does no harm
// since unique_ptr has already let go.
struct InputCloser
{
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer
{
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer
{
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer
{
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ResamplerFreer
{
    void operator()(SwrContext* resampler) const { swr_free(&resampler); }
};
struct FifoFreer
{
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};

// The muxer's write callback: `opaque` is the OutputFile given to avio_alloc_context. The file
// writes everything or reports an error, so success is always the full `size`.
int WriteToFile(void* opaque, std::uint8_t* bytes, int size)
{
    const int error = static_cast<OutputFile*>(opaque)->write(bytes, static_cast<std::size_t>(size));
    return error == 0 ? size : AVERROR(error);
}

// AVSEEK_SIZE asks for the length without moving, which lseek has no `whence` for. AVSEEK_FORCE is
// only a hint added to `whence`, and has to be masked off before the system sees it.
std::int64_t SeekInFile(void* opaque, std::int64_t offset, int whence)
{
    auto* file = static_cast<OutputFile*>(opaque);
    const std::int64_t at = whence == AVSEEK_SIZE ? file->size() : file->seek(offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(-at) : at;
}

// The muxer's context with its own I/O on the new file.
class Output
{
public:
    ~Output()
    {
        if (m_io != nullptr) {
            // FFmpeg may have replaced the buffer since open() allocated it, so it is freed
            // through the context, which does not free it itself.
            av_freep(&m_io->buffer);
            avio_context_free(&m_io);
        }
        avformat_free_context(m_context);
    }
    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // The muxer of `formatName`, writing to `file`; false when out of memory.
    bool open(const char* formatName, OutputFile& file)
    {
        constexpr int kBufferBytes = 64 * 1024;
        if (avformat_alloc_output_context2(&m_context, nullptr, formatName, nullptr) < 0) {
            return false;
        }
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
        m_io = buffer == nullptr ? nullptr
                                 : avio_alloc_context(buffer, kBufferBytes, 1, &file, nullptr, WriteToFile, SeekInFile);
        if (m_io == nullptr) {
            // The context did not take the buffer, so it is still ours to free; av_free accepts
            // null where its allocation was what failed. The muxer context is left to the
            // destructor.
            av_free(buffer);
            return false;
        }
        m_context->pb = m_io;
        // Tells FFmpeg that `pb` is the caller's, so that it does not close it.
        m_context->flags |= AVFMT_FLAG_CUSTOM_IO;
        return true;
    }
    AVFormatContext* get() const { return m_context; }

private:
    AVFormatContext* m_context = nullptr;
    AVIOContext* m_io = nullptr;
};

struct EncoderChoice
{
    const char* encoderName;
    const char* muxerName;
};

// The names are looked up at run time, so an FFmpeg built without one of these encoders shows up
// only in openOutput. MP3 leaves the switch to the last return, which also gives every path a
// result.
EncoderChoice ChoiceFor(Codec codec)
{
    switch (codec) {
    case Codec::Opus:
        return {"libopus", "opus"};
    case Codec::Aac:
        return {"aac", "ipod"};
    case Codec::Mp3:
        break;
    }
    return {"libmp3lame", "mp3"};
}

// Prefers a float format, planar or packed, in the order the encoder lists them, and falls back to
// its first format. An encoder without a list gets planar float.
AVSampleFormat SampleFormatFor(const AVCodec* encoder)
{
    if (encoder->sample_fmts == nullptr) {
        return AV_SAMPLE_FMT_FLTP;
    }
    for (const AVSampleFormat* format = encoder->sample_fmts; *format != AV_SAMPLE_FMT_NONE; ++format) {
        if (*format == AV_SAMPLE_FMT_FLTP || *format == AV_SAMPLE_FMT_FLT) {
            return *format;
        }
    }
    return encoder->sample_fmts[0];
}

// A missing list means the encoder states no limit, so any rate passes; otherwise the list ends
// with 0.
bool Supports(const AVCodec* encoder, int rate)
{
    if (encoder->supported_samplerates == nullptr) {
        return true;
    }
    for (const int* supported = encoder->supported_samplerates; *supported != 0; ++supported) {
        if (*supported == rate) {
            return true;
        }
    }
    return false;
}

// The source's rate where the encoder takes it and every player plays it, else the usual rate of
// its family: below 32 kHz MP3 falls back to MPEG-2 and 2.5, which many players refuse and which
// stop at 160 kbit/s, and AAC's rate caps what it spends.
int SampleRateFor(const AVCodec* encoder, int sourceRate)
{
    constexpr int kLowestRate = 32000;
    constexpr int kHighestRate = 48000;
    if (sourceRate >= kLowestRate && sourceRate <= kHighestRate && Supports(encoder, sourceRate)) {
        return sourceRate;
    }
    // 96000 divides by 8000 and becomes 48000; 88200 leaves 200 and 22050 leaves 6050, so both
    // become 44100. The last fallback may index the list because Supports returns false only when
    // there is one.
    const int usual = sourceRate % 8000 == 0 ? 48000 : 44100;
    return Supports(encoder, usual) ? usual : encoder->supported_samplerates[0];
}

// Considers only attached pictures that hold data and are JPEG or PNG. The first one labelled
// "Cover (front)" wins; without such a label it is the first usable picture, and null if there is
// none. The result belongs to `input`.
const AVStream* FrontCover(const AVFormatContext* input)
{
    const AVStream* cover = nullptr;
    for (unsigned index = 0; index < input->nb_streams; ++index) {
        const AVStream* stream = input->streams[index];
        const AVCodecID id = stream->codecpar->codec_id;
        if ((stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0 || stream->attached_pic.size <= 0
            || (id != AV_CODEC_ID_MJPEG && id != AV_CODEC_ID_PNG)) {
            continue;
        }
        const AVDictionaryEntry* comment = av_dict_get(stream->metadata, "comment", nullptr, 0);
        if (comment != nullptr && std::string_view(comment->value) == "Cover (front)") {
            return stream;
        }
        if (cover == nullptr) {
            cover = stream;
        }
    }
    return cover;
}

// Leaves out what is unknown: empty texts, and a track or year of 0, which would otherwise be
// written as real values.
void SetTags(AVDictionary** metadata, const Tags& tags)
{
    const auto set = [metadata](const char* key, const std::string& value) {
        if (!value.empty()) {
            av_dict_set(metadata, key, value.c_str(), 0);
        }
    };
    set("artist", tags.artist);
    set("album", tags.album);
    set("title", tags.title);
    set("track", tags.track > 0 ? std::to_string(tags.track) : "");
    set("date", tags.year > 0 ? std::to_string(tags.year) : "");
}

// One conversion, used for a single run(). The order of the members matters, as they are destroyed
// in reverse: the muxer goes before the file its callbacks point to, and the log goes last, so
// that FFmpeg can still log while its objects are freed. Copies of `from` and `stop` are not
// taken, so both must outlive the object.
class Transcoder
{
public:
    Transcoder(
        const std::string& from, const std::string& to, const TranscodeTarget& target, const std::atomic<bool>& stop)
        : m_from(from)
        , m_target(target)
        , m_stop(stop)
        , m_file(to)
    { }

    TranscodeOutcome run();

private:
    TranscodeOutcome notDecoding(const std::string& what, int error = 0) const;
    TranscodeOutcome failed(const std::string& what, int error = 0) const;
    // From here on, an empty result means the step succeeded and the work goes on; a value is the
    // final outcome, to be passed up unchanged.
    std::optional<TranscodeOutcome> openInput();
    std::optional<TranscodeOutcome> openOutput();
    std::optional<TranscodeOutcome> decodePacket(const AVPacket* packet);
    std::optional<TranscodeOutcome> startResampler(const AVFrame* first);
    std::optional<TranscodeOutcome> convert(const AVFrame* frame);
    std::optional<TranscodeOutcome> encodeFromFifo(bool last);
    std::optional<TranscodeOutcome> encode(const AVFrame* frame);
    std::optional<TranscodeOutcome> finish();

    const std::string& m_from;
    TranscodeTarget m_target;
    const std::atomic<bool>& m_stop;
    CallLog m_log;
    OutputFile m_file;

    std::unique_ptr<AVFormatContext, InputCloser> m_input;
    // This pointer and the cover's point into m_input and are valid as long as it is.
    const AVStream* m_source = nullptr;
    const AVStream* m_cover = nullptr;
    std::unique_ptr<AVCodecContext, CodecFreer> m_decoder;
    // Counted per channel at the source's rate, before resampling, to compare with the length the
    // source announces.
    std::int64_t m_decodedSamples = 0;
    // The format of the first decoded frame, which the resampler was built for and every later
    // frame has to match.
    int m_sourceRate = 0;
    int m_sourceFormat = AV_SAMPLE_FMT_NONE;
    int m_sourceChannels = 0;

    Output m_output;
    AVStream* m_audio = nullptr;
    std::unique_ptr<AVCodecContext, CodecFreer> m_encoder;
    std::unique_ptr<SwrContext, ResamplerFreer> m_resampler;
    std::unique_ptr<AVAudioFifo, FifoFreer> m_fifo;
    std::unique_ptr<AVFrame, FrameFreer> m_frame{av_frame_alloc()};
    std::unique_ptr<AVFrame, FrameFreer> m_encoderFrame{av_frame_alloc()};
    std::unique_ptr<AVPacket, PacketFreer> m_packet{av_packet_alloc()};
    // The position of the next encoder frame, in samples at the encoder's rate, which is also the
    // encoder's time base.
    std::int64_t m_nextPts = 0;
};

// Builds "what: FFmpeg's error text (collected log)", leaving out the error when it is 0 and the
// brackets when nothing was logged.
TranscodeOutcome Transcoder::notDecoding(const std::string& what, int error) const
{
    std::string message = what;
    if (error != 0) {
        message += ": " + ErrorText(error);
    }
    if (!m_log.text().empty()) {
        message += " (" + m_log.text() + ")";
    }
    return {Status::NotDecoding, message};
}

// Same message as notDecoding, but the blame is on the conversion or the system and not on the
// source's content.
TranscodeOutcome Transcoder::failed(const std::string& what, int error) const
{
    TranscodeOutcome outcome = notDecoding(what, error);
    outcome.status = Status::Failed;
    return outcome;
}

std::optional<TranscodeOutcome> Transcoder::openInput()
{
    // Only the demuxers of music files: a file named .mp3 that is really a stream playlist, a
    // concatenation list or an image must not send FFmpeg elsewhere.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", "aac,aiff,flac,mov,mp3,ogg,wav", 0);
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* input = nullptr;
    // "file:" keeps a colon in the path from naming a protocol.
    int error = avformat_open_input(&input, ("file:" + m_from).c_str(), nullptr, &options);
    av_dict_free(&options);
    if (error < 0) {
        // These errors say the file could not be reached or memory ran out, which tells nothing
        // about its content. Any other error counts as the file not being music.
        const bool unreadable = error == AVERROR(ENOENT) || error == AVERROR(EACCES) || error == AVERROR(EIO)
            || error == AVERROR(EISDIR) || error == AVERROR(ENOMEM);
        return unreadable ? failed("cannot open the source", error) : notDecoding("not a music file", error);
    }
    m_input.reset(input);
    if ((error = avformat_find_stream_info(input, nullptr)) < 0) {
        return notDecoding("no stream can be read", error);
    }
    const int index = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) {
        return notDecoding("no audio in it", index);
    }
    // The packets of other streams are dropped in run(), so this choice fixes which audio is
    // converted.
    m_source = input->streams[index];
    m_cover = FrontCover(input);
    const AVCodecParameters* parameters = m_source->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    // Channel count and rate are checked here because openOutput derives the encoder's settings
    // from them.
    if (decoder == nullptr || parameters->ch_layout.nb_channels <= 0 || parameters->sample_rate <= 0) {
        return notDecoding("its audio cannot be decoded");
    }
    m_decoder.reset(avcodec_alloc_context3(decoder));
    if (!m_decoder) {
        return failed("out of memory");
    }
    if ((error = avcodec_parameters_to_context(m_decoder.get(), parameters)) < 0) {
        return notDecoding("its audio cannot be decoded", error);
    }
    // Lets the decoder interpret packet times, for instance when it has to trim samples at the
    // start or end.
    m_decoder->pkt_timebase = m_source->time_base;
    m_decoder->thread_count = 1;
    if ((error = avcodec_open2(m_decoder.get(), decoder, nullptr)) < 0) {
        return notDecoding("its audio cannot be decoded", error);
    }
    return std::nullopt;
}

// Sets up the encoder and muxer from the opened decoder, so openInput has to come first. Within it
// the order is fixed too: streams, metadata and the opened encoder's parameters must be in place
// before the header is written, and the cover packet can only follow the header.
std::optional<TranscodeOutcome> Transcoder::openOutput()
{
    const EncoderChoice choice = ChoiceFor(m_target.codec);
    const AVCodec* encoder = avcodec_find_encoder_by_name(choice.encoderName);
    if (encoder == nullptr) {
        return failed(std::string("this FFmpeg has no encoder ") + choice.encoderName);
    }
    if (!m_output.open(choice.muxerName, m_file)) {
        return failed("out of memory");
    }
    AVFormatContext* output = m_output.get();
    m_audio = avformat_new_stream(output, nullptr);
    m_encoder.reset(avcodec_alloc_context3(encoder));
    if (m_audio == nullptr || !m_encoder) {
        return failed("out of memory");
    }
    AVCodecContext* context = m_encoder.get();
    context->sample_fmt = SampleFormatFor(encoder);
    // Opus always gets 48000 and leaves the conversion to the resampler; the other codecs keep the
    // source's rate where they can.
    context->sample_rate = m_target.codec == Codec::Opus ? 48000 : SampleRateFor(encoder, m_decoder->sample_rate);
    // Mono stays mono, and anything above two channels is mixed down to stereo by the resampler.
    av_channel_layout_default(&context->ch_layout, std::min(m_decoder->ch_layout.nb_channels, 2));
    context->bit_rate = static_cast<std::int64_t>(m_target.kbps) * 1000;
    context->time_base = AVRational{1, context->sample_rate};
    context->thread_count = 1;
    // Some containers keep the codec's setup data in their header and not in the stream. The
    // encoder has to know this before it is opened, since it produces that data then.
    if ((output->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    AVDictionary* encoderOptions = nullptr;
    // Opus's unconstrained VBR spends a quarter more than asked on tonal music, and the budget
    // needs sizes it can foresee.
    av_dict_set(&encoderOptions, "vbr", "constrained", 0);
    int error = avcodec_open2(context, encoder, m_target.codec == Codec::Opus ? &encoderOptions : nullptr);
    av_dict_free(&encoderOptions);
    if (error < 0 || (error = avcodec_parameters_from_context(m_audio->codecpar, context)) < 0) {
        return failed("the encoder does not start", error);
    }
    m_audio->time_base = context->time_base;

    AVStream* cover = nullptr;
    // Opus is left out here because its cover is added by AddOggCover once the file is finished.
    if (m_cover != nullptr && m_target.codec != Codec::Opus) {
        cover = avformat_new_stream(output, nullptr);
        if (cover == nullptr || avcodec_parameters_copy(cover->codecpar, m_cover->codecpar) < 0) {
            return failed("out of memory");
        }
        // The tag copied from the source belongs to its container and may be refused by another; 0
        // lets the new muxer choose its own.
        cover->codecpar->codec_tag = 0;
        cover->disposition = AV_DISPOSITION_ATTACHED_PIC;
        av_dict_set(&cover->metadata, "comment", "Cover (front)", 0);
    }
    // Tags come from TagLib reading the source again, not from FFmpeg's metadata. If TagLib cannot
    // read the file, the conversion goes on without them.
    if (const std::optional<Tags> tags = ReadTags(m_from)) {
        SetTags(&output->metadata, *tags);
    }
    AVDictionary* options = nullptr;
    // ID3v2.4, FFmpeg's default, is what many car stereos cannot read.
    av_dict_set(&options, "id3v2_version", "3", 0);
    error = avformat_write_header(output, &options);
    av_dict_free(&options);
    if (error < 0) {
        return failed("cannot write the new file", error);
    }
    if (cover != nullptr) {
        // The muxer takes over the reference in the packet it is given, so it gets a clone and the
        // source stream keeps its picture.
        std::unique_ptr<AVPacket, PacketFreer> picture(av_packet_clone(&m_cover->attached_pic));
        if (!picture) {
            return failed("out of memory");
        }
        picture->stream_index = cover->index;
        picture->pts = picture->dts = 0;
        if ((error = av_interleaved_write_frame(output, picture.get())) < 0) {
            return failed("cannot write the cover", error);
        }
    }

    // Room for one second of audio to begin with; the FIFO grows by itself when a write needs
    // more.
    m_fifo.reset(av_audio_fifo_alloc(context->sample_fmt, context->ch_layout.nb_channels, context->sample_rate));
    // The frames and packet were allocated with the object, where a failure could not be reported,
    // so they are checked here before their first use.
    if (!m_fifo || !m_frame || !m_encoderFrame || !m_packet) {
        return failed("out of memory");
    }
    return std::nullopt;
}

// Feeds one packet to the decoder and passes every frame it yields on to convert(). A null packet
// drains the frames it still holds. One packet may give no frame or several, so the loop runs
// until the decoder asks for more.
std::optional<TranscodeOutcome> Transcoder::decodePacket(const AVPacket* packet)
{
    int error = avcodec_send_packet(m_decoder.get(), packet);
    if (error < 0) {
        return notDecoding("the decoder reports an error", error);
    }
    while ((error = avcodec_receive_frame(m_decoder.get(), m_frame.get())) >= 0) {
        if (m_frame->decode_error_flags != 0 || (m_frame->flags & AV_FRAME_FLAG_CORRUPT) != 0) {
            return notDecoding("the decoder reports a damaged frame");
        }
        // The resampler is made from the first real frame, because what the container announces
        // can differ from what the decoder delivers.
        if (!m_resampler) {
            if (std::optional<TranscodeOutcome> outcome = startResampler(m_frame.get())) {
                return outcome;
            }
        } else if (m_frame->sample_rate != m_sourceRate || m_frame->format != m_sourceFormat
            || m_frame->ch_layout.nb_channels != m_sourceChannels) {
            // The resampler would misread samples of another layout, so a change midway ends the
            // conversion.
            return failed("the audio changes its format midway");
        }
        m_decodedSamples += m_frame->nb_samples;
        std::optional<TranscodeOutcome> outcome = convert(m_frame.get());
        av_frame_unref(m_frame.get());
        if (outcome) {
            return outcome;
        }
    }
    // EAGAIN means the decoder wants another packet and EOF that it is drained; both are the
    // normal way out of the loop.
    if (error != AVERROR(EAGAIN) && error != AVERROR_EOF) {
        return notDecoding("the decoder reports an error", error);
    }
    return std::nullopt;
}

// The resampler from the decoder's samples, as its first frame has them, to the encoder's.
std::optional<TranscodeOutcome> Transcoder::startResampler(const AVFrame* first)
{
    m_sourceRate = first->sample_rate;
    m_sourceFormat = first->format;
    m_sourceChannels = first->ch_layout.nb_channels;
    AVChannelLayout layout = {};
    // An unspecified order gives only a channel count, which the resampler cannot map to the
    // output, so the default layout for that count stands in: two channels become stereo. The
    // comma expression makes `error` 0 in that case.
    int error = first->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC
        ? (av_channel_layout_default(&layout, m_sourceChannels), 0)
        : av_channel_layout_copy(&layout, &first->ch_layout);
    SwrContext* resampler = nullptr;
    if (error >= 0) {
        error = swr_alloc_set_opts2(&resampler, &m_encoder->ch_layout, m_encoder->sample_fmt, m_encoder->sample_rate,
            &layout, static_cast<AVSampleFormat>(first->format), first->sample_rate, 0, nullptr);
    }
    av_channel_layout_uninit(&layout);
    // Ownership is taken before the error check, so the resampler is freed even when it does not
    // initialise.
    m_resampler.reset(resampler);
    if (error < 0 || (error = swr_init(resampler)) < 0) {
        return failed("cannot convert the samples", error);
    }
    return std::nullopt;
}

// Resamples a decoded frame (or, without one, what the resampler still holds) into the FIFO, and
// encodes every whole frame of the encoder's size in it.
std::optional<TranscodeOutcome> Transcoder::convert(const AVFrame* frame)
{
    const int inputSamples = frame != nullptr ? frame->nb_samples : 0;
    // An upper bound that includes samples still buffered in the resampler, so swr_convert never
    // has to hold back output for lack of space.
    const int room = swr_get_out_samples(m_resampler.get(), inputSamples);
    if (room < 0) {
        return failed("cannot convert the samples", room);
    }
    std::uint8_t* planes[AV_NUM_DATA_POINTERS] = {};
    // A bound of 0 is possible, and an allocation of no samples would fail, hence at least 1;
    // swr_convert is still told the true `room`.
    int error = av_samples_alloc(
        planes, nullptr, m_encoder->ch_layout.nb_channels, std::max(room, 1), m_encoder->sample_fmt, 0);
    if (error < 0) {
        return failed("out of memory", error);
    }
    // All planes lie in one allocation that begins at the first, so freeing that one frees them
    // all.
    const std::unique_ptr<std::uint8_t, void (*)(void*)> owner(planes[0], av_free);
    const int converted = swr_convert(m_resampler.get(), planes, room,
        frame != nullptr ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr, inputSamples);
    if (converted < 0) {
        return failed("cannot convert the samples", converted);
    }
    if (converted > 0 && av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(planes), converted) < converted) {
        return failed("out of memory");
    }
    return encodeFromFifo(false);
}

// Cuts the FIFO into frames of the encoder's size. With a size of 1152 and 2500 samples waiting,
// two frames go out and 196 samples stay for the next call. With `last` set, those 196 go out as
// well, as a short or padded frame. An encoder that takes any size gets 1024.
std::optional<TranscodeOutcome> Transcoder::encodeFromFifo(bool last)
{
    const int frameSize = m_encoder->frame_size > 0 ? m_encoder->frame_size : 1024;
    while (av_audio_fifo_size(m_fifo.get()) >= frameSize || (last && av_audio_fifo_size(m_fifo.get()) > 0)) {
        const int samples = std::min(frameSize, av_audio_fifo_size(m_fifo.get()));
        // Only an encoder that cannot take a short last frame gets a full one, filled with silence
        // first and then overwritten from the start by the remaining samples.
        const bool padded
            = samples < frameSize && (m_encoder->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) == 0;
        AVFrame* frame = m_encoderFrame.get();
        frame->nb_samples = padded ? frameSize : samples;
        frame->format = m_encoder->sample_fmt;
        frame->sample_rate = m_encoder->sample_rate;
        int error = av_channel_layout_copy(&frame->ch_layout, &m_encoder->ch_layout);
        if (error < 0 || (error = av_frame_get_buffer(frame, 0)) < 0) {
            return failed("out of memory", error);
        }
        if (padded) {
            av_samples_set_silence(
                frame->extended_data, 0, frameSize, frame->ch_layout.nb_channels, m_encoder->sample_fmt);
        }
        av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(frame->extended_data), samples);
        frame->pts = m_nextPts;
        // Advances by the frame's length, padding included: frames of 1152 start at 0, 1152, 2304
        // and so on.
        m_nextPts += frame->nb_samples;
        std::optional<TranscodeOutcome> outcome = encode(frame);
        // Releases the buffer and the layout, so the same frame can be set up afresh on the next
        // pass. It has to happen before an early return as well.
        av_frame_unref(frame);
        if (outcome) {
            return outcome;
        }
    }
    return std::nullopt;
}

// Sends one frame and writes every packet that is ready. A null frame tells the encoder that no
// more will come and drains it, after which it accepts no further frames.
std::optional<TranscodeOutcome> Transcoder::encode(const AVFrame* frame)
{
    int error = avcodec_send_frame(m_encoder.get(), frame);
    if (error < 0) {
        return failed("the encoder reports an error", error);
    }
    AVPacket* packet = m_packet.get();
    while ((error = avcodec_receive_packet(m_encoder.get(), packet)) >= 0) {
        // Writing the header may have replaced the stream's time base with one that suits the
        // container, so times are converted from the encoder's.
        av_packet_rescale_ts(packet, m_encoder->time_base, m_audio->time_base);
        packet->stream_index = m_audio->index;
        if ((error = av_interleaved_write_frame(m_output.get(), packet)) < 0) {
            return failed("cannot write the new file", error);
        }
    }
    if (error != AVERROR(EAGAIN) && error != AVERROR_EOF) {
        return failed("the encoder reports an error", error);
    }
    return std::nullopt;
}

// Runs once, after the decoder is drained. It empties each stage in the order the samples pass
// through them, resampler, FIFO, encoder, then ends the file and closes it; another order would
// lose the tail of the audio.
std::optional<TranscodeOutcome> Transcoder::finish()
{
    // A FLAC file says how many samples it holds: one cut at a frame's end decodes without an
    // error, but shorter.
    if (m_source->codecpar->codec_id == AV_CODEC_ID_FLAC && m_source->duration > 0
        && av_rescale_q(m_decodedSamples, AVRational{1, m_decoder->sample_rate}, m_source->time_base)
            < m_source->duration) {
        return notDecoding("the file ends before the audio it announces");
    }
    // Without this check convert() could run with no resampler, since that is made only when a
    // first frame arrives.
    if (m_decodedSamples == 0) {
        return notDecoding("no audio decodes");
    }
    std::optional<TranscodeOutcome> outcome = convert(nullptr);
    if (!outcome) {
        outcome = encodeFromFifo(true);
    }
    if (!outcome) {
        outcome = encode(nullptr);
    }
    if (outcome) {
        return outcome;
    }
    int error = av_write_trailer(m_output.get());
    if (error >= 0) {
        // Bytes may still sit in the I/O buffer, and an earlier failed write may show only in the
        // context's error field, so success is judged after the flush.
        avio_flush(m_output.get()->pb);
        error = m_output.get()->pb->error;
    }
    if (error < 0) {
        return failed("cannot write the new file", error);
    }
    // The system can report a failed write as late as here, so the file does not count as finished
    // before it closes without error.
    if (!m_file.close()) {
        return failed("cannot write the new file", AVERROR(errno));
    }
    return std::nullopt;
}

// Drives the conversion from start to end. Every early return leaves the new file unkept, so the
// destructor removes what was written so far.
TranscodeOutcome Transcoder::run()
{
    if (!m_file.created()) {
        return failed("cannot create the new file", AVERROR(m_file.openError()));
    }
    if (std::optional<TranscodeOutcome> outcome = openInput()) {
        return *outcome;
    }
    if (std::optional<TranscodeOutcome> outcome = openOutput()) {
        return *outcome;
    }
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    if (!packet) {
        return failed("out of memory");
    }
    for (;;) {
        // Looked at once per packet, so a stop takes effect after the packet in hand but not
        // during the closing steps.
        if (m_stop.load()) {
            return {Status::Stopped, "stopped"};
        }
        const int error = av_read_frame(m_input.get(), packet.get());
        if (error == AVERROR_EOF) {
            break;
        }
        if (error < 0) {
            return notDecoding("the demuxer reports an error", error);
        }
        std::optional<TranscodeOutcome> outcome;
        if (packet->stream_index == m_source->index) {
            outcome = decodePacket(packet.get());
        }
        // Released before the outcome is examined, since av_read_frame needs an empty packet on
        // the next round.
        av_packet_unref(packet.get());
        if (outcome) {
            return *outcome;
        }
    }
    // No packets are left, but the decoder may still hold frames; they must reach the FIFO before
    // finish() empties it.
    if (std::optional<TranscodeOutcome> outcome = decodePacket(nullptr)) {
        return *outcome;
    }
    if (std::optional<TranscodeOutcome> outcome = finish()) {
        return *outcome;
    }
    // TagLib opens the file by its name, which works only now that finish() has written and closed
    // it. The picture still belongs to the open input, so its bytes are copied into a string.
    if (m_target.codec == Codec::Opus && m_cover != nullptr) {
        const char* mimeType = m_cover->codecpar->codec_id == AV_CODEC_ID_PNG ? "image/png" : "image/jpeg";
        const AVPacket& picture = m_cover->attached_pic;
        std::string why;
        if (!AddOggCover(m_file.path(), mimeType,
                std::string(reinterpret_cast<const char*>(picture.data), static_cast<std::size_t>(picture.size)),
                why)) {
            return failed(why);
        }
    }
    // The last step, so that a cover that cannot be added also leaves no file behind.
    m_file.keep();
    return {Status::Done, {}};
}

} // namespace

TranscodeOutcome Transcode(
    const std::string& from, const std::string& to, const TranscodeTarget& target, const std::atomic<bool>& stop)
{
    Transcoder transcoder(from, to, target, stop);
    return transcoder.run();
}

} // namespace vantoli::media
