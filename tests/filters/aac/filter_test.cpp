// The filter with the recording stand-in for the core: negotiation, the
// parameter block, the calls into the core, time stamps and persistence.
#include <gtest/gtest.h>

#include <bit>

#include "aac_graph.h"
#include "dshow/base_renderer.h"
#include "dshow/persist_stream.h"
#include "fake_core.h"
#include "filters/aac/aac_params.h"

namespace tlx::aac::test {
namespace {

// Returns the first output type the filter offers, after checking that its format block is 40
// bytes, the size of a WAVEFORMATEXTENSIBLE. The size stays 40 even when the tag is plain PCM.
WAVEFORMATEXTENSIBLE OfferedFormat(CAacDecFilter* filter) {
  CMediaType mt;
  EXPECT_EQ(filter->GetMediaType(0, &mt), S_OK);
  EXPECT_EQ(mt.FormatLength(), 40u);
  return FormatOf(mt);
}

// Each test gets a new filter built outside any graph. The recording core is reset first, so calls
// made by earlier tests do not show. Tests call the class through `filter` and keep the interface
// from Adopt in `base`.
class AacFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFake();
    HRESULT hr = S_OK;
    filter = new CAacDecFilter(nullptr, &hr);
    base = Adopt<IBaseFilter>(filter, IID_IBaseFilter);
  }
  CAacDecFilter* filter = nullptr;
  ComPtr<IBaseFilter> base;
};

// The channel count, bits, rate and format-block length are each checked on their own, along with
// the major type, subtype and format type; every case names what it varies.
TEST_F(AacFilter, TakesOnlyTheInputsItCanDecode) {
  struct Case {
    const char* what;
    CMediaType type;
    HRESULT expected;
  };
  std::vector<Case> cases;
  // Only 1, 2 and 6 channels are decodable. The other counts up to 8 must give E_INVALIDARG, not a
  // generic failure.
  for (int channels = 1; channels <= 8; ++channels) {
    bool decodable = channels == 1 || channels == 2 || channels == 6;
    cases.push_back({"channels", AacInputType(channels, 48000), decodable ? S_OK : E_INVALIDARG});
  }
  // A bit depth of 0 passes and 24 is refused.
  cases.push_back({"bits 0", AacInputType(2, 48000, 0x00FF, 0), S_OK});
  cases.push_back({"bits 24", AacInputType(2, 48000, 0x00FF, 24), E_INVALIDARG});
  // The rate range is inclusive at both ends: 8000 and 96000 pass, and one hertz past either end
  // fails.
  cases.push_back({"7999 Hz", AacInputType(2, 7999), E_INVALIDARG});
  cases.push_back({"8000 Hz", AacInputType(2, 8000), S_OK});
  cases.push_back({"96000 Hz", AacInputType(2, 96000), S_OK});
  cases.push_back({"96001 Hz", AacInputType(2, 96001), E_INVALIDARG});
  cases.push_back({"the source's tag", AacInputType(2, 24000, 0x00FF), S_OK});
  cases.push_back({"the AAC tag", AacInputType(2, 24000, WAVE_FORMAT_TLX_AAC), S_OK});
  // Trailing bytes past the format are accepted; 300 of them do not make a 6-channel input fail.
  cases.push_back({"a long block", AacInputType(6, 48000, 0x00FF, 16, std::vector<BYTE>(300, 0xEE)), S_OK});

  // The block is cut to its first 17 bytes, one short of a WAVEFORMATEX, so it must be refused
  // before any field past the cut is read.
  CMediaType shortBlock = AacInputType(2, 48000);
  const std::vector<BYTE> head(shortBlock.Format(), shortBlock.Format() + 17);
  shortBlock.SetFormat(head.data(), 17);
  cases.push_back({"a 17-byte block", shortBlock, E_INVALIDARG});
  CMediaType wrongSubtype = AacInputType(2, 48000);
  wrongSubtype.SetSubtype(&MEDIASUBTYPE_PCM);
  cases.push_back({"PCM", wrongSubtype, E_INVALIDARG});
  CMediaType wrongMajor = AacInputType(2, 48000);
  wrongMajor.SetType(&MEDIATYPE_Video);
  cases.push_back({"video", wrongMajor, E_INVALIDARG});
  CMediaType wrongFormat = AacInputType(2, 48000);
  wrongFormat.SetFormatType(&FORMAT_VideoInfo);
  cases.push_back({"another format type", wrongFormat, E_INVALIDARG});

  for (const Case& c : cases) {
    EXPECT_EQ(filter->CheckInputType(&c.type), c.expected)
        << c.what << ": " << FormatOf(c.type).Format.nChannels << " channels at "
        << FormatOf(c.type).Format.nSamplesPerSec;
  }
}

// The offer is traced from its default, through a stereo input and a 6-channel input, to the same
// input with down-mixing turned off in the parameter block.
TEST_F(AacFilter, OutputFormatFollowsTheInputAndTheParameterBlock) {
  IAacDecParams* params = filter;
  // With no input set, the offer comes from the defaults: 2 channels at 44100 Hz give 44100 × 2 ×
  // 2 = 176400 bytes per second.
  WAVEFORMATEXTENSIBLE initial = OfferedFormat(filter);
  EXPECT_EQ(initial.Format.nChannels, 2);
  EXPECT_EQ(initial.Format.nSamplesPerSec, 44100u);
  EXPECT_EQ(initial.Format.nAvgBytesPerSec, 176400u);

  // Once the input is set, its rate replaces the default: 48000 × 4-byte frames gives 192000 bytes
  // per second.
  CMediaType stereo = AacInputType(2, 48000);
  ASSERT_EQ(filter->SetMediaType(PINDIR_INPUT, &stereo), S_OK);
  CMediaType offered;
  ASSERT_EQ(filter->GetMediaType(0, &offered), S_OK);
  EXPECT_EQ(*offered.Type(), MEDIATYPE_Audio);
  EXPECT_EQ(*offered.Subtype(), MEDIASUBTYPE_PCM);
  EXPECT_EQ(*offered.FormatType(), FORMAT_WaveFormatEx);
  EXPECT_EQ(offered.GetSampleSize(), 1024u);
  WAVEFORMATEXTENSIBLE pcm = FormatOf(offered);
  EXPECT_EQ(pcm.Format.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(pcm.Format.nChannels, 2);
  EXPECT_EQ(pcm.Format.nSamplesPerSec, 48000u);
  EXPECT_EQ(pcm.Format.nAvgBytesPerSec, 192000u);
  EXPECT_EQ(pcm.Format.nBlockAlign, 4);
  EXPECT_EQ(pcm.Format.wBitsPerSample, 16);
  EXPECT_EQ(pcm.Format.cbSize, 0);
  // A frame is 1024 samples, so 1024 × 4 bytes gives 4096.
  EXPECT_EQ(FrameBytes(ParamsOf(params)), 4096);
  CMediaType none;
  EXPECT_EQ(filter->GetMediaType(1, &none), VFW_S_NO_MORE_ITEMS);

  // A 6-channel input switches down-mixing on (mode 2), so the offer stays stereo PCM.
  CMediaType surround = AacInputType(6, 48000);
  ASSERT_EQ(filter->SetMediaType(PINDIR_INPUT, &surround), S_OK);
  EXPECT_EQ(ParamsOf(params).downMix, 2);
  WAVEFORMATEXTENSIBLE mixed = OfferedFormat(filter);
  EXPECT_EQ(mixed.Format.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(mixed.Format.nChannels, 2);

  // With down-mixing off, six channels need the extensible form: block align 6 × 2 = 12, cbSize 22
  // for the extra fields, a mask of the six lowest speaker bits, and a frame of 1024 × 12 = 12288
  // bytes.
  AacDecParams all = ParamsOf(params);
  all.downMix = 0;
  ASSERT_EQ(SetParams(params, all), S_OK);
  WAVEFORMATEXTENSIBLE six = OfferedFormat(filter);
  EXPECT_EQ(six.Format.wFormatTag, WAVE_FORMAT_EXTENSIBLE);
  EXPECT_EQ(six.Format.nChannels, 6);
  EXPECT_EQ(six.Format.nBlockAlign, 12);
  EXPECT_EQ(six.Format.nAvgBytesPerSec, 12u * 48000);
  EXPECT_EQ(six.Format.cbSize, 22);
  EXPECT_EQ(six.Samples.wValidBitsPerSample, 16);
  EXPECT_EQ(six.dwChannelMask, 0x3Fu);
  EXPECT_EQ(six.SubFormat, KSDATAFORMAT_SUBTYPE_PCM);
  EXPECT_EQ(FrameBytes(ParamsOf(params)), 12288);
  // An accepted change marks the filter dirty for persistence.
  EXPECT_EQ(filter->IsDirty(), S_OK);
}

// Each refused change starts from the kept block and must leave the stored block unchanged byte
// for byte. The 8-channel, 24-bit case fails although 8 channels at the default depth are accepted
// below.
TEST_F(AacFilter, SetParamsRefusesBlocksTheDecoderCannotServeAndKeepsItsOwn) {
  IAacDecParams* params = filter;
  const AacDecParams kept = ParamsOf(params);
  struct Case {
    const char* what;
    void (*change)(AacDecParams&);
  } refused[] = {
      {"no channels", [](AacDecParams& p) { p.channels = 0; }},
      {"9 channels", [](AacDecParams& p) { p.channels = 9; }},
      {"24 bits at 8 channels", [](AacDecParams& p) { p.channels = 8, p.sampleBits = 24; }},
      {"8 bits", [](AacDecParams& p) { p.sampleBits = 8; }},
      {"7999 Hz", [](AacDecParams& p) { p.sampleRate = 7999; }},
      {"96001 Hz", [](AacDecParams& p) { p.sampleRate = 96001; }},
      {"down-mix -1", [](AacDecParams& p) { p.downMix = -1; }},
      {"down-mix 3", [](AacDecParams& p) { p.downMix = 3; }},
      {"order past the outputs", [](AacDecParams& p) { p.channelReorder = 1, p.channelOrder[1] = 2; }},
      {"negative order", [](AacDecParams& p) { p.channelReorder = 1, p.channelOrder[0] = -1; }},
  };
  for (const Case& c : refused) {
    AacDecParams block = kept;
    c.change(block);
    EXPECT_EQ(SetParams(params, block), E_INVALIDARG) << c.what;
    AacDecParams now = ParamsOf(params);
    EXPECT_EQ(std::memcmp(&now, &kept, sizeof now), 0) << c.what;
  }
  // No refused call marks the filter dirty.
  EXPECT_EQ(filter->IsDirty(), S_FALSE);

  AacDecParams largest = kept;
  largest.channels = 8;
  largest.channelOrder[1] = 40;  // not read while reordering is off
  EXPECT_EQ(SetParams(params, largest), S_OK) << "8 channels fill the output buffer exactly";
  // A null block is refused with E_POINTER before its size is looked at.
  EXPECT_EQ(filter->SetParams(nullptr, 0, 0), E_POINTER);
}

// A downstream format whose channels, rate or sample size the decoder cannot
// serve is refused on either side and the block stays; one it can serve
// becomes the block's.
TEST_F(AacFilter, FormatsTheDecoderCannotServeAreRefusedAndTheBlockKept) {
  // Refused output types must leave both the block and the offer alone; the offer keeps the 44100
  // Hz of the connected input. The first case's -1 is read as 4294967295 in the unsigned rate
  // field.
  IAacDecParams* params = filter;
  const AacDecParams kept = ParamsOf(params);
  const CMediaType input = AacInputType(2, 44100);
  struct Case {
    const char* what;
    int channels, rate, bits;
  } refused[] = {
      {"4294967295 Hz", 2, -1, 16},
      {"2147483647 Hz", 1, INT32_MAX, 16},
      {"65535 channels of 65535 bits", 65535, 48000, 65535},
      {"no channels", 0, 48000, 16},
      {"8 bits", 2, 48000, 8},
      {"7999 Hz", 2, 7999, 16},
  };
  // The output types are built like inputs but given the PCM subtype and tag, so that only the
  // channels, rate or bits make them fail.
  for (const Case& c : refused) {
    CMediaType output = AacInputType(c.channels, c.rate, WAVE_FORMAT_PCM, c.bits, {});
    output.SetSubtype(&MEDIASUBTYPE_PCM);
    EXPECT_EQ(filter->SetMediaType(PINDIR_OUTPUT, &output), E_INVALIDARG) << c.what;
    const AacDecParams now = ParamsOf(params);
    EXPECT_EQ(std::memcmp(&now, &kept, sizeof now), 0) << c.what;
    EXPECT_EQ(OfferedFormat(filter).Format.nSamplesPerSec, 44100u) << c.what;
  }
  CMediaType mono = AacInputType(1, 22050, WAVE_FORMAT_PCM, 16, {});
  mono.SetSubtype(&MEDIASUBTYPE_PCM);
  // CheckTransform refuses an input whose rate is out of range and does not store the output's
  // rate in the block while it checks.
  const CMediaType fastInput = AacInputType(1, INT32_MAX);
  EXPECT_EQ(filter->CheckTransform(&fastInput, &mono), VFW_E_TYPE_NOT_ACCEPTED);
  EXPECT_EQ(ParamsOf(params).sampleRate, 44100);
  // An accepted output type becomes the block's: mono at 22050 Hz, 16 bits, offers 22050 × 2 =
  // 44100 bytes per second.
  ASSERT_EQ(filter->SetMediaType(PINDIR_OUTPUT, &mono), S_OK);
  EXPECT_EQ(ParamsOf(params).channels, 1);
  EXPECT_EQ(OfferedFormat(filter).Format.nAvgBytesPerSec, 44100u);
}

// Checks that the filter answers the parameter, persistence and property-page interfaces, reports
// its class and persisted size, names one page, and starts from its default block.
TEST_F(AacFilter, AnswersItsInterfacesAndNamesItsPage) {
  ComPtr<IAacDecParams> params = base.As<IAacDecParams>(IID_IAacDecParams);
  ComPtr<IPersistStream> persist = base.As<IPersistStream>(IID_IPersistStream);
  ComPtr<ISpecifyPropertyPages> pages = base.As<ISpecifyPropertyPages>(IID_ISpecifyPropertyPages);
  ASSERT_TRUE(params && persist && pages);
  CLSID clsid{};
  ASSERT_EQ(persist->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_AacDecFilter);
  ULARGE_INTEGER size{};
  ASSERT_EQ(persist->GetSizeMax(&size), S_OK);
  // The persisted size is a 4-byte version word followed by the 232-byte block.
  EXPECT_EQ(size.QuadPart, 4u + 232u) << "the version word and the block";
  CAUUID list{};
  ASSERT_EQ(pages->GetPages(&list), S_OK);
  ASSERT_EQ(list.cElems, 1u);
  EXPECT_EQ(list.pElems[0], CLSID_AacDecPropertyPage);
  // The caller owns the page array GetPages allocates and frees it with CoTaskMemFree.
  CoTaskMemFree(list.pElems);

  AacDecParams defaults = ParamsOf(params.Get());
  EXPECT_EQ(defaults.channels, 2);
  EXPECT_EQ(defaults.sampleRate, 44100);
  EXPECT_EQ(defaults.aacMode, 4);
  EXPECT_EQ(defaults.bitRate, 128000);
  // The ratio field holds the bits of a float, so it is compared through bit_cast.
  EXPECT_EQ(std::bit_cast<float>(defaults.jointStereoRatio), 0.5f);
  // The default channel order maps each index to itself, checked at 47.
  EXPECT_EQ(defaults.channelOrder[47], 47);
}

// The fake core is reset before the base fixture builds its graph.
class AacConnect : public AacGraph {
 protected:
  void SetUp() override {
    ResetFake();
    AacGraph::SetUp();
  }
};

// Both the source's tag and the AAC tag must connect, and the output follows the mono 24000 Hz
// input.
TEST_F(AacConnect, TheSourcesTagAndTheAacTagBothConnect) {
  for (WORD tag : {WORD{0x00FF}, WAVE_FORMAT_TLX_AAC}) {
    Connect(AacInputType(1, 24000, tag));
    WAVEFORMATEXTENSIBLE out = FormatOf(filter->OutputPin()->CurrentMediaType());
    EXPECT_EQ(out.Format.nChannels, 1) << tag;
    EXPECT_EQ(out.Format.nSamplesPerSec, 24000u) << tag;
    // Both ends of the source's pin "1" and the decoder's "Out" are disconnected, so the next tag
    // connects to free pins.
    for (IBaseFilter* f : {sourceFilter.Get(), decoderFilter.Get()}) {
      ComPtr<IPin> pin = PinOf(f, f == sourceFilter.Get() ? u"1" : u"Out");
      ComPtr<IPin> peer;
      pin->ConnectedTo(peer.Receive());
      graph->Disconnect(pin.Get());
      graph->Disconnect(peer.Get());
    }
  }
}

// Counts the connections its pin completes.
class CountingRenderer final : public CBaseRenderer {
 public:
  // The renderer accepts any audio type and renders nothing. It counts how often CompleteConnect
  // runs, so a test can tell a reconnection from a check that changed nothing.
  explicit CountingRenderer(HRESULT* hr) : CBaseRenderer(GUID_NULL, "counting renderer", nullptr, hr) {}
  HRESULT CheckMediaType(const CMediaType* mt) override { return *mt->Type() == MEDIATYPE_Audio ? S_OK : E_FAIL; }
  HRESULT DoRenderSample(IMediaSample*) override { return S_OK; }
  HRESULT CompleteConnect(IPin* pin) override {
    ++connections;
    return CBaseRenderer::CompleteConnect(pin);
  }
  int connections = 0;
};

// A 6-channel 48 kHz source, the decoder and the counting renderer are connected directly. The
// count starts at exactly one connection.
class AacReconnection : public AacGraph {
 protected:
  void SetUp() override {
    ResetFake();
    AacGraph::SetUp();
    HRESULT hr = S_OK;
    counting = new CountingRenderer(&hr);
    countingFilter = Adopt<IBaseFilter>(counting, IID_IBaseFilter);
    ASSERT_EQ(graph->AddFilter(countingFilter.Get(), u"counting"), S_OK);
    source->SetMediaType(AacInputType(6, 48000));
    ASSERT_EQ(graph->ConnectDirect(PinOf(sourceFilter.Get(), u"1").Get(), PinOf(decoderFilter.Get(), u"In").Get(),
                                   nullptr),
              S_OK);
    ASSERT_EQ(graph->ConnectDirect(PinOf(decoderFilter.Get(), u"Out").Get(),
                                   PinOf(countingFilter.Get(), u"In").Get(), nullptr),
              S_OK);
    ASSERT_EQ(counting->connections, 1);
  }

  WAVEFORMATEXTENSIBLE Connected() { return FormatOf(filter->OutputPin()->CurrentMediaType()); }

  CountingRenderer* counting = nullptr;
  ComPtr<IBaseFilter> countingFilter;
};

// The test changes the input, and then the block, step by step, and each step must reconnect the
// output only when its format differs.
TEST_F(AacReconnection, OutputIsReconnectedOnlyWhenItsFormatChanges) {
  EXPECT_EQ(Connected().Format.nChannels, 2) << "six channels mixed to two";
  const CMediaType out = filter->OutputPin()->CurrentMediaType();

  // The same 6-channel input is mixed down to the same stereo output, so CheckTransform sees no
  // change and does not reconnect.
  CMediaType same = AacInputType(6, 48000);
  EXPECT_EQ(filter->CheckTransform(&same, &out), S_OK);
  EXPECT_EQ(counting->connections, 1) << "a mixed-down input is no change";

  // A new rate changes the output, so CheckTransform makes the renderer reconnect. The output is
  // still mixed to two channels.
  CMediaType faster = AacInputType(6, 44100);
  EXPECT_EQ(filter->CheckTransform(&faster, &out), S_OK);
  EXPECT_EQ(counting->connections, 2);
  EXPECT_EQ(Connected().Format.nSamplesPerSec, 44100u);
  EXPECT_EQ(Connected().Format.nChannels, 2);
  // Checking again against the format now connected changes nothing, so the count stays at 2.
  const CMediaType now = filter->OutputPin()->CurrentMediaType();
  EXPECT_EQ(filter->CheckTransform(&faster, &now), S_OK);
  EXPECT_EQ(counting->connections, 2);

  // Turning down-mixing off through SetParams changes the output to 6-channel extensible, which
  // causes the third connection.
  IAacDecParams* params = filter;
  AacDecParams block = ParamsOf(params);
  block.downMix = 0;
  ASSERT_EQ(SetParams(params, block), S_OK);
  EXPECT_EQ(counting->connections, 3);
  EXPECT_EQ(Connected().Format.nChannels, 6);
  EXPECT_EQ(Connected().Format.wFormatTag, WAVE_FORMAT_EXTENSIBLE);
  ASSERT_EQ(SetParams(params, block), S_OK);
  EXPECT_EQ(counting->connections, 3) << "the same block asks for nothing";
  EXPECT_EQ(ParamsOf(params).downMix, 0) << "the reconnection's checks keep the block";
}

// Each test runs with a stereo 48 kHz input connected and the graph running. TearDown lets the
// core's exit succeed, so a test that made exit fail does not leave the core open at teardown.
class AacReceive : public AacGraph {
 protected:
  void SetUp() override {
    ResetFake();
    AacGraph::SetUp();
    Connect(AacInputType(2, 48000));
    Run();
  }
  void TearDown() override {
    Fake().exitResult = 0;
    AacGraph::TearDown();
  }
};

// The first unit opens the core (create, init, info) and is decoded with main. Its flags and times
// carry over to the one output frame.
TEST_F(AacReceive, HandsTheUnitToTheCoreAndStampsTheFrameWithItsTimes) {
  Unit unit;
  unit.bytes = {1, 2, 3, 4, 5, 6, 7};
  unit.start = 1000;
  unit.stop = 2000;
  unit.mediaStart = 4097;  // bit 0: the source's marker
  unit.mediaStop = 9999;
  unit.sync = true;
  unit.preroll = true;
  ASSERT_EQ(Push(unit), S_OK);

  const FakeCore& core = Fake();
  EXPECT_EQ(core.calls, (std::vector<std::string>{"create", "init", "info", "main"}));
  EXPECT_EQ(core.init.channels, 2);
  EXPECT_EQ(core.init.bits, 16);
  EXPECT_EQ(core.init.rate, 48000);
  // Of these init fields, only the fourth reserved one is 1; down-mixing and reordering are off
  // for a stereo input.
  EXPECT_EQ((std::vector<int>{core.init.unused1, core.init.unused2, core.init.reserved0, core.init.reserved1,
                              core.init.reserved2, core.init.reserved3, core.init.downMix, core.init.reorderCount}),
            (std::vector<int>{0, 0, 0, 0, 0, 1, 0, 0}));
  EXPECT_EQ(core.init.order[47], 47);
  ASSERT_EQ(core.mains.size(), 1u);
  const FakeCore::Main& main = core.mains[0];
  EXPECT_EQ(main.handle, core.handle);
  EXPECT_EQ(main.unit, unit.bytes);
  EXPECT_EQ(main.length, 7) << "the unit's length, last";
  EXPECT_EQ(main.inputBytes, core.inputBytes);
  EXPECT_EQ(main.outputBytes, core.outputBytes);
  EXPECT_EQ(main.consumed, core.info.consumed);
  EXPECT_EQ(main.written, core.info.written);

  auto received = Received();
  ASSERT_EQ(received.size(), 1u);
  const auto& frame = received[0];
  // The frame is a full 1024-sample stereo frame, 4096 bytes, all set to the fake's fill value.
  EXPECT_EQ(frame.bytes, std::vector<BYTE>(4096, core.fill));
  EXPECT_EQ(frame.start, 1000);
  EXPECT_EQ(frame.stop, 2000);
  EXPECT_EQ(frame.mediaTimeResult, S_OK);
  EXPECT_EQ(frame.mediaStart, 4097);
  // The media stop is the media start plus the 1024 samples of one frame, not the unit's own media
  // stop.
  EXPECT_EQ(frame.mediaStop, 4097 + 1024);
  EXPECT_TRUE(frame.sync);
  EXPECT_TRUE(frame.preroll);
  EXPECT_FALSE(frame.discontinuity);

  // With a discontinuity flagged, the core is closed and opened again before this unit is decoded.
  Fake().calls.clear();
  unit.discontinuity = true;
  unit.sync = false;
  unit.preroll = false;
  unit.mediaStart = 8192;
  ASSERT_EQ(Push(unit), S_OK);
  EXPECT_EQ(core.calls, (std::vector<std::string>{"exit", "release", "create", "init", "info", "main"}))
      << "a discontinuity restarts the core before the unit";
  received = Received();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_TRUE(received[1].discontinuity);
  EXPECT_FALSE(received[1].sync);
  EXPECT_FALSE(received[1].preroll);
  EXPECT_EQ(received[1].mediaStart, 8192);

  // A sample without media times gives a frame without them, not the last
  // sample's.
  unit.discontinuity = false;
  unit.hasMediaTime = false;
  ASSERT_EQ(Push(unit), S_OK);
  received = Received();
  ASSERT_EQ(received.size(), 3u);
  EXPECT_NE(received[2].mediaTimeResult, S_OK);
}

// A start that fails is given up for that sample only; the next sample tries again from create.
TEST_F(AacReceive, AFailedStartIsRetriedWithTheNextSample) {
  Unit unit;
  unit.bytes = {9, 9};
  // When init fails, the sample returns S_FALSE, and the created instance is released rather than
  // kept.
  Fake().initResult = -1;
  EXPECT_EQ(Push(unit), S_FALSE);
  EXPECT_EQ(Fake().calls, (std::vector<std::string>{"create", "init", "release"}))
      << "the instance that did not open is not kept";
  Fake().calls.clear();
  Fake().initResult = 0;
  // When create fails, nothing else is called.
  Fake().createResult = -1;
  EXPECT_EQ(Push(unit), S_FALSE);
  EXPECT_EQ(Fake().calls, (std::vector<std::string>{"create"}));
  Fake().calls.clear();
  Fake().createResult = 0;
  EXPECT_EQ(Push(unit), S_OK);
  EXPECT_EQ(Fake().calls, (std::vector<std::string>{"create", "init", "info", "main"}));
  EXPECT_EQ(Received().size(), 1u);
}

// An empty sample, an oversized one and one the core cannot decode each give no frame, and none of
// them stops later units.
TEST_F(AacReceive, EmptyOversizedAndUndecodableSamplesDeliverNothing) {
  Unit empty;
  EXPECT_EQ(Push(empty), S_OK);
  // An empty unit still starts the core, but neither info nor main is called.
  EXPECT_EQ(Fake().calls, (std::vector<std::string>{"create", "init"})) << "the core starts, nothing is decoded";

  Unit huge;
  // 70000 bytes is dropped before main, and S_OK is returned so that upstream goes on.
  huge.bytes.assign(70000, 0x42);
  EXPECT_EQ(Push(huge), S_OK) << "dropped: upstream goes on";
  EXPECT_TRUE(Fake().mains.empty());

  // A failing main gives S_FALSE and no frame. Resetting the result lets the same unit decode.
  Fake().mainResult = -1;
  Unit unit;
  unit.bytes = {1, 2, 3};
  EXPECT_EQ(Push(unit), S_FALSE);
  EXPECT_TRUE(Received().empty());

  Fake().mainResult = 0;
  EXPECT_EQ(Push(unit), S_OK) << "and the next unit decodes";
  EXPECT_EQ(Received().size(), 1u);
}

// The block is locked while the core is open: even the unchanged block is refused.
TEST_F(AacReceive, StoppingClosesTheCoreAndTheBlockIsLockedWhileItIsOpen) {
  Unit unit;
  unit.bytes = {1};
  ASSERT_EQ(Push(unit), S_OK);
  IAacDecParams* params = filter;
  const AacDecParams block = ParamsOf(params);
  EXPECT_EQ(SetParams(params, block), E_INVALIDARG) << "core open";

  Fake().calls.clear();
  // When exit fails, the core counts as still open, so release is skipped and the block stays
  // locked.
  Fake().exitResult = -1;
  control->Stop();
  EXPECT_EQ(Fake().calls, std::vector<std::string>{"exit"}) << "no release after a failed exit";
  EXPECT_EQ(SetParams(params, block), E_INVALIDARG) << "still open";

  Fake().calls.clear();
  Fake().exitResult = 0;
  // This run pushes no sample, so the stop closes the core left open by the failed exit; after
  // that, SetParams succeeds.
  Run();
  control->Stop();
  EXPECT_EQ(Fake().calls, (std::vector<std::string>{"exit", "release"}));
  EXPECT_EQ(SetParams(params, block), S_OK);
}

// The graph is stopped first so that the core is closed and the block can change. A block saved
// from a second filter is loaded into the connected one.
TEST_F(AacReceive, PersistedBlockComesBackWithItsOutputFormatWithoutReconnecting) {
  control->Stop();
  HRESULT hr = S_OK;
  auto* saved = new CAacDecFilter(nullptr, &hr);
  ComPtr<IBaseFilter> savedFilter = Adopt<IBaseFilter>(saved, IID_IBaseFilter);
  IAacDecParams* savedParams = saved;
  AacDecParams block = ParamsOf(savedParams);
  block.channels = 6;
  block.sampleRate = 32000;
  block.downMix = 0;
  block.channelReorder = 1;
  block.channelOrder[0] = 5;
  block.channelOrder[5] = 0;
  block.cutOff = 15000;
  ASSERT_EQ(SetParams(savedParams, block), S_OK);
  ComPtr<IStream> stream = Adopt<IStream>(new CMemoryStream("stream", nullptr, &hr), IID_IStream);
  // Saving with the clear-dirty flag leaves the saved filter clean.
  ASSERT_EQ(saved->Save(stream.Get(), TRUE), S_OK);
  EXPECT_EQ(saved->IsDirty(), S_FALSE);

  // The connected type is kept so the test can show that Load changes the offer without
  // reconnecting.
  const CMediaType connected = filter->OutputPin()->CurrentMediaType();
  LARGE_INTEGER zero{0};
  // Save left the stream at its end, so it is rewound before Load reads the version and the block.
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  ASSERT_EQ(filter->Load(stream.Get()), S_OK);
  IAacDecParams* params = filter;
  AacDecParams loaded = ParamsOf(params);
  EXPECT_EQ(std::memcmp(&loaded, &block, sizeof block), 0);
  WAVEFORMATEXTENSIBLE offered = OfferedFormat(filter);
  EXPECT_EQ(offered.Format.nChannels, 6);
  EXPECT_EQ(offered.Format.nSamplesPerSec, 32000u);
  EXPECT_TRUE(filter->OutputPin()->CurrentMediaType() == connected) << "no reconnection";

  // A damaged block is refused and changes nothing.
  ComPtr<IStream> damaged = Adopt<IStream>(new CMemoryStream("damaged", nullptr, &hr), IID_IStream);
  // The damaged stream is laid out like a saved one: a version word of 0, then the block with 99
  // channels.
  DWORD version = 0;
  block.channels = 99;
  damaged->Write(&version, sizeof version, nullptr);
  damaged->Write(&block, sizeof block, nullptr);
  damaged->Seek(zero, STREAM_SEEK_SET, nullptr);
  // Load validates the block the same way SetParams does: it is refused, and the 6 channels loaded
  // earlier remain.
  EXPECT_EQ(filter->Load(damaged.Get()), E_INVALIDARG);
  loaded = ParamsOf(params);
  EXPECT_EQ(loaded.channels, 6);
}

}  // namespace
}  // namespace tlx::aac::test
