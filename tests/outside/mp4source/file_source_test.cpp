/*
 * Checks a file source filter from end to end: each test loads a fixture into the SourceGraph
 * fixture, which wires every numbered output pin to its own recording renderer, then runs the
 * graph and compares what the renderers received with what libavformat reads from the same file.
 * In two-stream files, pin 0 carries video and pin 1 audio. The helpers here copy a pin's
 * connection type, join sample payloads, and cut a renderer's record down to the run after its
 * latest flush, so that each seek can be checked as a separate run. The last test creates the
 * filter through COM from its registered module instead of from the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "dshow/filter_module.h"
#include "win32/text.h"
#include "source_graph.h"

namespace tlx::mp4source::test {
namespace {

// One second in 100 ns REFERENCE_TIME units.
constexpr REFERENCE_TIME kSecond = 10000000;

// The number of the 48 kHz sample at a time, with bit 0 cleared.
LONGLONG SampleNumber(REFERENCE_TIME time) {
  // Scales 100 ns units to a 48 kHz sample count, rounds to nearest, then clears bit 0 so the
  // result is even; e.g. 5000000 (0.5 s) gives 24000, and a time rounding to 24001 also gives
  // 24000.
  return std::llround(static_cast<double>(time) * 48000 / kSecond) & ~LONGLONG{1};
}

// A failed ConnectionMediaType is only recorded by EXPECT_EQ; the copy is still made from whatever
// mt then holds.
CMediaType PinType(IPin* pin) {
  AM_MEDIA_TYPE mt{};
  EXPECT_EQ(pin->ConnectionMediaType(&mt), S_OK);
  // CMediaType copies the format block, so freeing mt's own block afterwards leaves the returned
  // type intact.
  CMediaType type(mt);
  FreeMediaType(mt);
  return type;
}

// Payloads are joined in arrival order, so the result is only comparable with a stream file
// written in that same order.
std::vector<BYTE> Concatenated(const std::vector<ReceivedSample>& samples) {
  std::vector<BYTE> all;
  for (const ReceivedSample& s : samples) all.insert(all.end(), s.bytes.begin(), s.bytes.end());
  return all;
}

// The samples of the last run: those after the last flush.
std::vector<ReceivedSample> SinceLastFlush(RecordingRenderer* renderer) {
  // Searches the events backwards for the last "end-flush", counts the "sample" events after it
  // and takes that many samples from the tail of Samples(); this relies on samples being stored in
  // the same order as their events. With no flush, the search reaches rend and every sample
  // counts. E.g. [..., "end-flush", "segment 0", "sample", "sample", "eos"] gives the last 2
  // samples.
  std::vector<std::string> events = renderer->Events();
  auto flush = std::find(events.rbegin(), events.rend(), "end-flush");
  size_t count = static_cast<size_t>(std::count(events.rbegin(), flush, "sample"));
  std::vector<ReceivedSample> samples = renderer->Samples();
  return std::vector<ReceivedSample>(samples.end() - static_cast<std::ptrdiff_t>(count), samples.end());
}

// The parameter is a fixture base name, to which ".mp4" and ".h264" are appended.
class FileSource : public SourceGraph, public ::testing::WithParamInterface<const char*> {};

// The video leaves as ffmpeg's own conversion writes it, at the file's
// presentation times; the audio as libavformat reads it, with its sample
// numbers; both end, and the graph completes.
TEST_P(FileSource, PlaysTheFilesStreamsAsTheyAreStored) {
  const std::string name = GetParam();
  ASSERT_EQ(LoadAndConnect(FixturePath(name + ".mp4")), S_OK);
  ASSERT_EQ(renderers.size(), 2u);

  // The expected video is 320x240 at 25 frames a second (AvgTimePerFrame 400000) with a 4:3
  // picture aspect.
  CMediaType video = PinType(pins[0].Get());
  EXPECT_EQ(video.majortype, MEDIATYPE_Video);
  EXPECT_EQ(video.subtype, MEDIASUBTYPE_TlxAVC);
  EXPECT_EQ(video.formattype, FORMAT_VideoInfo2);
  ASSERT_EQ(video.cbFormat, sizeof(VIDEOINFOHEADER2));
  const auto* vih = reinterpret_cast<const VIDEOINFOHEADER2*>(video.pbFormat);
  EXPECT_EQ(vih->rcSource.right, 320);
  EXPECT_EQ(vih->rcSource.bottom, 240);
  EXPECT_EQ(vih->AvgTimePerFrame, kSecond / 25);
  EXPECT_EQ(vih->dwPictAspectRatioX, 4u);
  EXPECT_EQ(vih->dwPictAspectRatioY, 3u);
  EXPECT_EQ(vih->bmiHeader.biWidth, 320);
  EXPECT_EQ(vih->bmiHeader.biHeight, 240);
  EXPECT_EQ(vih->bmiHeader.biCompression, MAKEFOURCC('M', 'P', '4', 'S'));

  // The audio reference is read straight through libavformat; its extradata feeds the format check
  // below and its packets feed the sample checks.
  ReferenceStream audioRef = ReadReference(FixturePath(name + ".mp4"), false);
  CMediaType audio = PinType(pins[1].Get());
  EXPECT_EQ(audio.majortype, MEDIATYPE_Audio);
  EXPECT_EQ(audio.subtype, MEDIASUBTYPE_TlxAAC);
  EXPECT_EQ(audio.formattype, FORMAT_WaveFormatEx);
  // The audio format is a WAVEFORMATEX followed by exactly cbSize = 2 extra bytes, which must
  // equal the first two bytes of libavformat's extradata.
  ASSERT_EQ(audio.cbFormat, sizeof(WAVEFORMATEX) + 2);
  WAVEFORMATEX wfx;
  std::memcpy(&wfx, audio.pbFormat, sizeof wfx);
  EXPECT_EQ(wfx.wFormatTag, WAVE_FORMAT_TLX_AAC);
  EXPECT_EQ(wfx.nChannels, 2);
  EXPECT_EQ(wfx.nSamplesPerSec, 48000u);
  EXPECT_EQ(wfx.wBitsPerSample, 16);
  EXPECT_EQ(wfx.cbSize, 2);
  ASSERT_GE(audioRef.extradata.size(), 2u);
  EXPECT_EQ(std::vector<BYTE>(audio.pbFormat + sizeof wfx, audio.pbFormat + sizeof wfx + 2),
            std::vector<BYTE>(audioRef.extradata.begin(), audioRef.extradata.begin() + 2));

  // Each event wait is 5 s; afterwards no further event may arrive within 50 ms, so the two
  // streams together raise completion once.
  ASSERT_TRUE(RunToEnd(5000));
  EXPECT_EQ(NextEvent(50), 0) << "one completion";
  for (RecordingRenderer* r : renderers) EXPECT_EQ(r->Events().back(), "eos");

  // The video payloads, concatenated, must equal the .h264 file byte for byte; each start and sync
  // flag must match the reference pts (shifted to the file origin) and key flag, and only sample 0
  // may be a discontinuity.
  std::vector<ReceivedSample> videoSamples = renderers[0]->Samples();
  EXPECT_EQ(Concatenated(videoSamples), ReadFile(FixturePath(name + ".h264")));
  ReferenceStream videoRef = ReadReference(FixturePath(name + ".mp4"), true);
  ASSERT_EQ(videoSamples.size(), videoRef.packets.size());
  for (size_t i = 0; i < videoSamples.size(); ++i) {
    EXPECT_EQ(videoSamples[i].start, videoRef.packets[i].start) << i;
    EXPECT_EQ(videoSamples[i].sync, videoRef.packets[i].key) << i;
    EXPECT_EQ(videoSamples[i].discontinuity, i == 0) << i;
  }

  std::vector<ReceivedSample> audioSamples = renderers[1]->Samples();
  ASSERT_EQ(audioSamples.size(), audioRef.packets.size());
  for (size_t i = 0; i < audioSamples.size(); ++i) {
    EXPECT_EQ(audioSamples[i].bytes, audioRef.packets[i].bytes) << i;
    EXPECT_EQ(audioSamples[i].start, audioRef.packets[i].start) << i;
    // Audio start times must rise strictly; video starts get no such order check.
    if (i > 0) {
      EXPECT_GT(audioSamples[i].start, audioSamples[i - 1].start) << i;
    }
    ASSERT_EQ(audioSamples[i].mediaTimeResult, S_OK);
    // Media times are 48 kHz sample numbers: the start is SampleNumber of the reference start, and
    // the length is the duration scaled and rounded without clearing bit 0; e.g. 213333 units
    // gives 1024.
    EXPECT_EQ(audioSamples[i].mediaStart, SampleNumber(audioRef.packets[i].start)) << i;
    EXPECT_EQ(audioSamples[i].mediaStop - audioSamples[i].mediaStart,
              std::llround(static_cast<double>(audioRef.packets[i].duration) * 48000 / kSecond))
        << i;
  }
}

// Runs the suite for "av" and "av_bframes" and names each instance after its parameter.
INSTANTIATE_TEST_SUITE_P(H264AndAac, FileSource, ::testing::Values("av", "av_bframes"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(SourceGraph, SeekingRestartsBothPinsFromTheKeyFrameBeforeThePosition) {
  ASSERT_EQ(LoadAndConnect(FixturePath("av.mp4")), S_OK);
  ASSERT_TRUE(RunToEnd(5000));
  std::vector<std::vector<ReceivedSample>> firstRun;
  for (RecordingRenderer* r : renderers) firstRun.push_back(r->Samples());
  // Seeking goes through the graph's IMediaSeeking; av.mp4 must last about 3 s, within 0.1 s.
  ComPtr<IMediaSeeking> seeking = graph.As<IMediaSeeking>(IID_IMediaSeeking);
  LONGLONG duration = 0;
  ASSERT_EQ(seeking->GetDuration(&duration), S_OK);
  EXPECT_NEAR(static_cast<double>(duration), 3.0 * kSecond, 0.1 * kSecond);

  // Back to the start: the same samples again, the first marked.
  LONGLONG position = 0;
  // A seek to 0 with no stop change must replay every pin from scratch: a flush, a new segment at
  // 0, the first run's samples again, and an eos.
  ASSERT_EQ(seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
  ASSERT_TRUE(RunToEnd(5000));
  for (size_t pin = 0; pin < renderers.size(); ++pin) {
    std::vector<std::string> events = renderers[pin]->Events();
    auto flush = std::find(events.rbegin(), events.rend(), "end-flush");
    ASSERT_NE(flush, events.rend());
    // flush is a reverse iterator, so flush - 1 is the event that follows the end-flush in forward
    // order.
    EXPECT_EQ(*(flush - 1), "segment 0");
    EXPECT_EQ(events.back(), "eos");
    std::vector<ReceivedSample> again = SinceLastFlush(renderers[pin]);
    ASSERT_EQ(again.size(), firstRun[pin].size());
    for (size_t i = 0; i < again.size(); ++i) {
      EXPECT_EQ(again[i].bytes, firstRun[pin][i].bytes);
      EXPECT_EQ(again[i].start, firstRun[pin][i].start);
      EXPECT_EQ(again[i].discontinuity, i == 0);
    }
  }

  // Into the middle of the second group of pictures (one key frame a
  // second): the video starts at the key frame, half a second early.
  position = 3 * kSecond / 2;
  // At 1.5 s with key frames at 0, 1 and 2 s, the video restarts at the 1 s key frame, stamped
  // relative to the new segment as -0.5 s; the 25 frames of the first second are skipped.
  ASSERT_EQ(seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
  ASSERT_TRUE(RunToEnd(5000));
  std::vector<ReceivedSample> video = SinceLastFlush(renderers[0]);
  ASSERT_FALSE(video.empty());
  EXPECT_TRUE(video[0].sync);
  EXPECT_TRUE(video[0].discontinuity);
  EXPECT_EQ(video[0].start, -kSecond / 2);
  EXPECT_EQ(video.size(), firstRun[0].size() - 25);
  std::vector<ReceivedSample> audio = SinceLastFlush(renderers[1]);
  ASSERT_FALSE(audio.empty());
  // Audio starts no later than the position and less than 0.1 s before it.
  EXPECT_LE(audio[0].start, 0);
  EXPECT_GT(audio[0].start, -kSecond / 10);
  // The segment-relative start plus the position gives a file time, and its SampleNumber must
  // equal mediaStart.
  EXPECT_EQ(audio[0].mediaStart, SampleNumber(audio[0].start + position))
      << "sample numbers count from the start of the file";

  // A stop position ends both streams before it.
  position = 0;
  LONGLONG stop = kSecond;
  // With the stop at 1 s, the video holds exactly 25 frames and the last audio sample starts in
  // the final tenth of a second before the stop.
  ASSERT_EQ(seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, &stop, AM_SEEKING_AbsolutePositioning),
            S_OK);
  ASSERT_TRUE(RunToEnd(5000));
  EXPECT_EQ(SinceLastFlush(renderers[0]).size(), 25u);
  EXPECT_LT(SinceLastFlush(renderers[1]).back().start, kSecond);
  EXPECT_GT(SinceLastFlush(renderers[1]).back().start, kSecond - kSecond / 10);
}

// Codecs other than the filter's own AVC and AAC are offered as subtypes built from their fourccs,
// 'mp4v' also in biCompression, and the AAC format tag is not used; both streams must still
// deliver samples.
TEST_F(SourceGraph, OtherCodecsAreOfferedUnderTheirOwnTags) {
  ASSERT_EQ(LoadAndConnect(FixturePath("other.mp4")), S_OK);
  ASSERT_EQ(renderers.size(), 2u);
  CMediaType video = PinType(pins[0].Get());
  EXPECT_EQ(video.subtype, FourccSubtype(MAKEFOURCC('m', 'p', '4', 'v')));
  EXPECT_EQ(reinterpret_cast<const VIDEOINFOHEADER2*>(video.pbFormat)->bmiHeader.biCompression,
            MAKEFOURCC('m', 'p', '4', 'v'));
  CMediaType audio = PinType(pins[1].Get());
  EXPECT_EQ(audio.subtype, FourccSubtype(MAKEFOURCC('a', 'c', '-', '3')));
  EXPECT_NE(reinterpret_cast<const WAVEFORMATEX*>(audio.pbFormat)->wFormatTag, WAVE_FORMAT_TLX_AAC);
  ASSERT_TRUE(RunToEnd(5000));
  EXPECT_FALSE(renderers[0]->Samples().empty());
  EXPECT_FALSE(renderers[1]->Samples().empty());
}

// An audio-only file exposes a single pin, id "1", which is reached through pins[0]; its sample
// count must equal libavformat's packet count.
TEST_F(SourceGraph, AnAudioOnlyFileHasOneAudioPin) {
  ASSERT_EQ(LoadAndConnect(FixturePath("audio_only.mp4")), S_OK);
  ASSERT_EQ(renderers.size(), 1u);
  EXPECT_EQ(PinType(pins[0].Get()).subtype, MEDIASUBTYPE_TlxAAC);
  ASSERT_TRUE(RunToEnd(5000));
  EXPECT_EQ(renderers[0]->Samples().size(), ReadReference(FixturePath("audio_only.mp4"), false).packets.size());
}

TEST_F(SourceGraph, APathBeyondAsciiReachesTheFile) {
  // mkdtemp replaces the XXXXXX in place, so pattern then names the created folder.
  char pattern[] = "/tmp/tlx_mp4_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  // The name holds non-ASCII characters, one of them outside the BMP (a surrogate pair in UTF-16);
  // GetCurFile must return exactly the UTF-16 path that was loaded.
  const std::u16string name = u"/Fernsehabend \u00fcber \u6771\u4eac \U0001F4FA.mp4";
  WriteFile(folder + win32::Utf16ToUtf8(name), ReadFile(FixturePath("av.mp4")));
  const std::u16string path = Wide(folder) + name;
  EXPECT_EQ(LoadAndConnect(win32::Utf16ToUtf8(path)), S_OK);
  LPOLESTR current = nullptr;
  ASSERT_EQ(file->GetCurFile(&current, nullptr), S_OK);
  EXPECT_EQ(std::u16string(current), path);
  CoTaskMemFree(current);
  std::filesystem::remove_all(folder);
}

TEST_F(SourceGraph, LoadNamesTheFileOnceAndFailsWithoutPlayableStreams) {
  LPOLESTR name = nullptr;
  // Before any load, GetCurFile fails with E_FAIL and a null name is rejected with E_POINTER.
  EXPECT_EQ(file->GetCurFile(&name, nullptr), E_FAIL);
  EXPECT_EQ(file->Load(nullptr, nullptr), E_POINTER);
  for (const std::string& path : {FixturePath("no_media.mp4"), FixturePath("missing.mp4"), FixturePath("no_media.srt")}) {
    // A file with no media, a missing file and a non-MP4 file all give E_FAIL, and each leaves the
    // filter with no pins.
    EXPECT_EQ(file->Load(Wide(path).c_str(), nullptr), E_FAIL) << path;
    ComPtr<IEnumPins> enumerator;
    source->EnumPins(enumerator.Receive());
    IPin* pin = nullptr;
    // Next returns S_FALSE when it fetches fewer than the one pin asked for.
    EXPECT_EQ(enumerator->Next(1, &pin, nullptr), S_FALSE) << "no pins after a failed load";
  }
  const std::u16string path = Wide(FixturePath("av.mp4"));
  ASSERT_EQ(file->Load(path.c_str(), nullptr), S_OK);
  // A second Load after a successful one is refused with E_UNEXPECTED.
  EXPECT_EQ(file->Load(path.c_str(), nullptr), E_UNEXPECTED);
  AM_MEDIA_TYPE mt{};
  mt.majortype = MEDIATYPE_Video;
  ASSERT_EQ(file->GetCurFile(&name, &mt), S_OK);
  EXPECT_EQ(std::u16string(name), path);
  // mt was preset to video, so GUID_NULL shows that GetCurFile overwrote the major type.
  EXPECT_EQ(mt.majortype, GUID_NULL);
  CoTaskMemFree(name);
}

// As the stream engine makes it: from the module file, by its class.
TEST(Mp4SourceModule, TheModuleServesTheSourceByItsClass) {
  // Registers the module file, creates the filter by class through CoCreateInstance, loads av.mp4
  // and expects a pin "2"; the inner scope releases both ComPtrs before the module is
  // unregistered.
  ASSERT_EQ(dshow::RegisterFilterModule(MP4_SOURCE_MODULE), S_OK);
  {
    ComPtr<IFileSourceFilter> loaded;
    ASSERT_EQ(CoCreateInstance(CLSID_TlxMp4FileSource, nullptr, CLSCTX_INPROC_SERVER, IID_IFileSourceFilter,
                               loaded.ReceiveVoid()),
              S_OK);
    EXPECT_EQ(loaded->Load(Wide(FixturePath("av.mp4")).c_str(), nullptr), S_OK);
    ComPtr<IBaseFilter> filter = loaded.As<IBaseFilter>(IID_IBaseFilter);
    EXPECT_TRUE(dshow::test::PinOf(filter.Get(), u"2"));
  }
  EXPECT_EQ(dshow::UnregisterFilterModule(MP4_SOURCE_MODULE), S_OK);
}

}  // namespace
}  // namespace tlx::mp4source::test
