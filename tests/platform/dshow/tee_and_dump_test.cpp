/*
 * Tests of the infinite tee and the dump writer, built in the fixture's graph with the scripted
 * source and recording renderers and run with no clock. The first test checks that the tee always
 * keeps one free output at the end of its pin list, that each output offers only its input's type,
 * and that every sample, flush, segment and end of stream reaches every branch while the graph
 * reports a single completion. The others put the dump writer behind the tee or the source. They
 * check that each run rewrites its file with the bytes in order, and that a target the writer
 * cannot use still lets Run succeed and the stream complete.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "graph_fixture.h"
#include "support/named_pipe.h"

namespace tlx::dshow::test {
namespace {

// A failed creation is reported with EXPECT rather than ASSERT, since gtest's fatal asserts need a
// void function; the caller then gets an empty pointer and its own checks fail.
template <typename T>
ComPtr<T> Create(REFCLSID clsid, REFIID iid) {
  ComPtr<T> object;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object.ReceiveVoid()), S_OK);
  return object;
}

// The filter's pins with their names, in enumeration order.
std::vector<std::pair<std::u16string, ComPtr<IPin>>> NamedPins(IBaseFilter* filter) {
  // Pins are read one at a time; Attach takes over the reference Next handed out, and the filter
  // reference that QueryPinInfo puts in the info is released at once so no pin leaves its filter
  // held.
  std::vector<std::pair<std::u16string, ComPtr<IPin>>> named;
  ComPtr<IEnumPins> pins;
  filter->EnumPins(pins.Receive());
  IPin* raw = nullptr;
  while (pins->Next(1, &raw, nullptr) == S_OK) {
    ComPtr<IPin> pin = ComPtr<IPin>::Attach(raw);
    PIN_INFO info{};
    pin->QueryPinInfo(&info);
    if (info.pFilter != nullptr) info.pFilter->Release();
    named.emplace_back(info.achName, pin);
  }
  return named;
}

// The order matters: tests compare the whole list, so a new output must appear at its end.
std::vector<std::u16string> PinNames(IBaseFilter* filter) {
  std::vector<std::u16string> names;
  for (auto& [name, pin] : NamedPins(filter)) names.push_back(name);
  return names;
}

// Gives an empty pointer when no pin has that name, which the connect call that follows then
// receives as a null pin.
ComPtr<IPin> PinNamed(IBaseFilter* filter, const std::u16string& wanted) {
  for (auto& [name, pin] : NamedPins(filter)) {
    if (name == wanted) return pin;
  }
  return {};
}

// Read in binary mode so the bytes compare exactly with what the writer was given.
std::vector<BYTE> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TeeAndDump : public GraphFixture {
 protected:
  // Clearing the sync source makes the graph run with no clock, so renderers take each sample as
  // it comes and no test waits on stream time. The source offers only the AVC video type, and each
  // test gets its own folder, made by mkdtemp filling in the X's of the pattern in place.
  void SetUp() override {
    GraphFixture::SetUp();
    graph.As<IMediaFilter>(IID_IMediaFilter)->SetSyncSource(nullptr);
    source->SetMediaType(SimpleType(MEDIATYPE_Video, MEDIASUBTYPE_TlxAVC));
    tee = Create<IBaseFilter>(CLSID_InfTee, IID_IBaseFilter);
    ASSERT_EQ(graph->AddFilter(sourceFilter.Get(), u"source"), S_OK);
    ASSERT_EQ(graph->AddFilter(tee.Get(), nullptr), S_OK);
    char pattern[] = "/tmp/tlx_dump_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }

  // The fixture's graph is released before the folder, with any file the writer made in it, is
  // removed.
  void TearDown() override {
    GraphFixture::TearDown();
    std::filesystem::remove_all(folder);
  }

  ComPtr<IBaseFilter> tee;
  std::string folder;
};

// The tee starts with one input and one free output; each output that gets connected adds a new
// free one after it.
TEST_F(TeeAndDump, EveryConnectedOutputGetsEverySampleAndEveryStreamEvent) {
  ASSERT_EQ(graph->ConnectDirect(PinOf(sourceFilter.Get(), u"1").Get(), PinNamed(tee.Get(), u"Input").Get(), nullptr),
            S_OK);
  EXPECT_EQ(PinNames(tee.Get()), (std::vector<std::u16string>{u"Input", u"Output1"}));

  // The outputs offer the input's type and nothing else.
  renderer->SetAcceptedTypes({{MEDIATYPE_Audio, MEDIASUBTYPE_TlxAAC}});
  // The renderer accepts only AAC audio while the tee offers AVC video, so this connection must
  // fail and leave the pin list as it was.
  ASSERT_EQ(graph->AddFilter(rendererFilter.Get(), u"first"), S_OK);
  EXPECT_TRUE(FAILED(graph->ConnectDirect(PinNamed(tee.Get(), u"Output1").Get(),
                                          PinOf(rendererFilter.Get(), u"In").Get(), nullptr)));
  EXPECT_EQ(PinNames(tee.Get()), (std::vector<std::u16string>{u"Input", u"Output1"}));
  // Accepting any type again lets the same renderer take Output1 below.
  renderer->SetAcceptedTypes({});

  HRESULT hr = S_OK;
  // A second recording renderer, named second, for the tee's next branch.
  auto* second = new RecordingRenderer(nullptr, &hr, nullptr, "second");
  ComPtr<IBaseFilter> secondFilter = Adopt<IBaseFilter>(second, IID_IBaseFilter);
  ASSERT_EQ(graph->AddFilter(secondFilter.Get(), u"second"), S_OK);
  ASSERT_EQ(graph->ConnectDirect(PinNamed(tee.Get(), u"Output1").Get(), PinOf(rendererFilter.Get(), u"In").Get(),
                                 nullptr),
            S_OK);
  EXPECT_EQ(PinNames(tee.Get()), (std::vector<std::u16string>{u"Input", u"Output1", u"Output2"}));
  ASSERT_EQ(graph->ConnectDirect(PinNamed(tee.Get(), u"Output2").Get(), PinOf(secondFilter.Get(), u"In").Get(),
                                 nullptr),
            S_OK);
  EXPECT_EQ(PinNames(tee.Get()), (std::vector<std::u16string>{u"Input", u"Output1", u"Output2", u"Output3"}));

  // One item of each kind in order: a discontinuous timed sample, a flush, a new segment starting
  // at 5 ms, a timed sample, an untimed one, and end of stream.
  ScriptItem first = ScriptItem::Sample(Bytes({1, 2, 3}), 0, 10 * kMs);
  first.discontinuity = true;
  source->SetScript({first, ScriptItem::Flush(), ScriptItem::NewSegment(5 * kMs, 50 * kMs, 1.0),
                     ScriptItem::Sample(Bytes({4}), 10 * kMs, 20 * kMs), ScriptItem::Untimed(Bytes({5, 6})),
                     ScriptItem::EndOfStream()});
  ASSERT_EQ(control->Run(), S_OK);
  // The completion may take up to 2000 ms; the 50 ms wait after it must come back with 0, no
  // further event.
  EXPECT_EQ(NextEvent(2000), EC_COMPLETE);
  EXPECT_EQ(NextEvent(50), 0) << "one completion once both branches ended";

  for (IRecordingRenderer* branch : {static_cast<IRecordingRenderer*>(renderer), static_cast<IRecordingRenderer*>(second)}) {
    // The segment event shows its start, 5 * kMs, as 50000, and the flush reaches each branch as a
    // begin and end pair before that segment.
    EXPECT_EQ(branch->Events(), (std::vector<std::string>{"sample", "begin-flush", "end-flush", "segment 50000",
                                                          "sample", "sample", "eos"}));
    std::vector<ReceivedSample> got = branch->Samples();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].bytes, Bytes({1, 2, 3}));
    EXPECT_TRUE(got[0].discontinuity);
    EXPECT_EQ(got[1].bytes, Bytes({4}));
    EXPECT_EQ(got[1].start, 10 * kMs);
    EXPECT_EQ(got[1].stop, 20 * kMs);
    EXPECT_EQ(got[2].bytes, Bytes({5, 6}));
    // The untimed sample passes the tee with no times, so reading them gives
    // VFW_E_SAMPLE_TIME_NOT_SET.
    EXPECT_EQ(got[2].timeResult, VFW_E_SAMPLE_TIME_NOT_SET);
  }
}

// The stream engine's dump branch: the tee's first output to the decoder, its
// second to the writer, named with the type the second output offers.
TEST_F(TeeAndDump, DumpBranchWritesTheBytesInOrderAndClosesTheFileAtStop) {
  // The writer is the dump filter; its file is chosen through IFileSinkFilter.
  ComPtr<IBaseFilter> writer = Create<IBaseFilter>(CLSID_Dump, IID_IBaseFilter);
  ComPtr<IFileSinkFilter> sink = writer.As<IFileSinkFilter>(IID_IFileSinkFilter);
  ASSERT_TRUE(sink);
  ASSERT_EQ(graph->AddFilter(rendererFilter.Get(), u"decoder"), S_OK);
  ASSERT_EQ(graph->AddFilter(writer.Get(), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(PinOf(sourceFilter.Get(), u"1").Get(), PinNamed(tee.Get(), u"Input").Get(), nullptr),
            S_OK);
  ASSERT_EQ(graph->ConnectDirect(PinNamed(tee.Get(), u"Output1").Get(), PinOf(rendererFilter.Get(), u"In").Get(),
                                 nullptr),
            S_OK);
  ComPtr<IPin> output2 = PinNamed(tee.Get(), u"Output2");
  // Connect rather than ConnectDirect lets the graph negotiate the writer's type from what Output2
  // offers.
  ASSERT_EQ(graph->Connect(output2.Get(), PinOf(writer.Get(), u"Input").Get()), S_OK);

  ComPtr<IEnumMediaTypes> types;
  ASSERT_EQ(output2->EnumMediaTypes(types.Receive()), S_OK);
  AM_MEDIA_TYPE* offered = nullptr;
  // The first type Output2 offers becomes the file's type; Next allocates it, so DeleteMediaType
  // frees it once SetFileName has been given it.
  ASSERT_EQ(types->Next(1, &offered, nullptr), S_OK);
  const std::string path = folder + "/rawvideo.m4v";
  std::u16string widePath(path.begin(), path.end());
  ASSERT_EQ(sink->SetFileName(widePath.c_str(), offered), S_OK);
  DeleteMediaType(offered);

  LPOLESTR name = nullptr;
  AM_MEDIA_TYPE kept{};
  // GetCurFile hands back a name the caller frees with CoTaskMemFree and a type whose format block
  // FreeMediaType releases.
  ASSERT_EQ(sink->GetCurFile(&name, &kept), S_OK);
  EXPECT_EQ(std::u16string(name), widePath);
  EXPECT_EQ(kept.subtype, MEDIASUBTYPE_TlxAVC);
  CoTaskMemFree(name);
  FreeMediaType(kept);

  for (int round = 0; round < 2; ++round) {
    // Each start makes the file afresh.
    BYTE mark = static_cast<BYTE>(round * 16);
    // Round 0 marks its bytes with 0 and round 1 with 16; after the second run the file holds only
    // the 16-marked bytes, so each run truncates the file rather than appending.
    source->SetScript({ScriptItem::Sample(Bytes({mark, 1, 2}), 0, 10 * kMs),
                       ScriptItem::Sample(Bytes({mark, 3}), 10 * kMs, 20 * kMs),
                       ScriptItem::Untimed(Bytes({mark, 4, 5, 6})), ScriptItem::EndOfStream()});
    ASSERT_EQ(control->Run(), S_OK);
    EXPECT_EQ(NextEvent(2000), EC_COMPLETE) << "the writer completes like a renderer";
    ASSERT_EQ(control->Stop(), S_OK);
    EXPECT_EQ(FileBytes(path), Bytes({mark, 1, 2, mark, 3, mark, 4, 5, 6}));
    // Renderer records are never cleared, so the decoder branch's count grows to 3 and then 6.
    EXPECT_EQ(renderer->Samples().size(), 3u * (round + 1)) << "the decoder branch got them too";
  }
}

TEST_F(TeeAndDump, AWriterThatCannotWriteLetsTheGraphPlayOn) {
  ComPtr<IBaseFilter> writer = Create<IBaseFilter>(CLSID_Dump, IID_IBaseFilter);
  ComPtr<IFileSinkFilter> sink = writer.As<IFileSinkFilter>(IID_IFileSinkFilter);
  ASSERT_EQ(graph->AddFilter(writer.Get(), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(PinOf(sourceFilter.Get(), u"1").Get(), PinOf(writer.Get(), u"Input").Get(), nullptr),
            S_OK);
  LPOLESTR name = nullptr;
  // Before SetFileName the writer has no file: it returns E_FAIL and leaves the name null.
  EXPECT_EQ(sink->GetCurFile(&name, nullptr), E_FAIL) << "no file named yet";
  EXPECT_EQ(name, nullptr);

  // A named pipe that no one reads is not waited on.
  tlx::test::NamedPipe pipe(std::filesystem::path(folder) / "rawaudio.aac");
  const std::string name8 = pipe.name();
  const std::u16string pipeName(name8.begin(), name8.end());
  // Three targets the writer cannot use: /dev/full, where writes fail, a path in a folder that
  // does not exist, and a named pipe with no reader.
  for (const char16_t* file : {u"/dev/full", u"/nonexistent-folder/rawaudio.aac", pipeName.c_str()}) {
    ASSERT_EQ(sink->SetFileName(file, nullptr), S_OK);
    source->SetScript({ScriptItem::Sample(Bytes({1, 2}), 0, 10 * kMs), ScriptItem::Sample(Bytes({3}), 0, 10 * kMs),
                       ScriptItem::EndOfStream()});
    HRESULT ran = E_FAIL;
    // Run is made inside pipe.ReturnsAlone, which must report true, and Run itself must still
    // return S_OK.
    ASSERT_TRUE(pipe.ReturnsAlone([&] { ran = control->Run(); }));
    ASSERT_EQ(ran, S_OK);
    EXPECT_EQ(NextEvent(2000), EC_COMPLETE);
    // Stopping after each target makes the next SetFileName and Run start from a stopped graph.
    ASSERT_EQ(control->Stop(), S_OK);
  }
}

}  // namespace
}  // namespace tlx::dshow::test
