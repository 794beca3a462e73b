/*
 * Builds a test fixture around the decoder filter that is loaded from a fresh temporary folder,
 * and runs a source → decoder → renderer graph around it. ModuleFolder owns that folder and the
 * loaded module, and is the only way to get a filter from it. DecoderGraph connects a given filter
 * between a scripted source and a recording renderer and keeps both connection results for the
 * test to check. After a graph stops, HeldEvents and ErrorAbortReasons drain its event queue, so
 * only one of them can read a given batch of events.
 */
#include "filter_harness.h"

#include <chrono>
#include <thread>
#include <cstdlib>
#include <fstream>

#include "com/class_registry.h"
#include "support/child_process.h"
#include "support/module_copy.h"

namespace tlx::avctest {

using dshow::test::Adopt;
using dshow::test::PinOf;

bool WaitUntil(const std::function<bool()>& done) {
  // The deadline is fixed when the call starts, so a slow `done` counts against the twenty
  // seconds; the 1 ms sleep keeps the poll from spinning.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Drains the whole queue: a later call sees only events raised after this one. Only the code and
// the first parameter are kept; the second is dropped.
std::vector<std::pair<long, LONG_PTR>> HeldEvents(IMediaEventEx* events) {
  std::vector<std::pair<long, LONG_PTR>> held;
  long code;
  LONG_PTR param1, param2;
  // A zero timeout makes GetEvent fail as soon as the queue is empty, which ends the loop instead
  // of blocking.
  while (events->GetEvent(&code, &param1, &param2, 0) == S_OK) {
    events->FreeEventParams(code, param1, param2);
    held.emplace_back(code, param1);
  }
  return held;
}

std::vector<LONG_PTR> ErrorAbortReasons(IMediaEventEx* events) {
  std::vector<LONG_PTR> reasons;
  // Every held event is consumed, not just the abort events, because HeldEvents empties the queue.
  for (const auto& [code, param1] : HeldEvents(events))
    if (code == EC_ERRORABORT) reasons.push_back(param1);
  return reasons;
}

ModuleFolder::ModuleFolder(const std::string& coreFolder, const std::string& settings) {
  // mkdtemp rewrites the six X characters in place inside `pattern`, so the buffer itself becomes
  // the folder name.
  std::string pattern = std::filesystem::temp_directory_path().string() + "/tlxavcdec.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "no temporary folder";
    // On failure folder_ stays empty and module_ stays null, so the destructor neither removes nor
    // frees anything.
    return;
  }
  folder_ = pattern;
  namespace fs = std::filesystem;
  // The folder is new and empty, so copy_file cannot meet an existing file there.
  fs::copy_file(tlx::test::ProgramFolder() / "tlxavcdec.ax", ModulePath());
  // With an empty coreFolder no core is copied, so the module loads without one beside it.
  if (!coreFolder.empty()) tlx::test::CopyModule(coreFolder + "/libtlxavccore.so", folder_);
  // The temporary stream is closed at the end of this statement, so the settings file is complete
  // before the module below is loaded.
  if (!settings.empty()) std::ofstream(folder_ + "/tlxavcdl.ini") << settings;
  module_ = LoadLibraryA(ModulePath().c_str());
  EXPECT_NE(module_, nullptr);
}

ModuleFolder::~ModuleFolder() {
  // The module is freed before the folder is removed because the loaded file lies inside that
  // folder.
  if (module_ != nullptr) FreeLibrary(module_);
  std::error_code error;
  // The error_code overload makes a failed removal silent instead of throwing from a destructor.
  if (!folder_.empty()) std::filesystem::remove_all(folder_, error);
}

ComPtr<IBaseFilter> ModuleFolder::CreateFilter(HRESULT* hr) {
  ComPtr<IBaseFilter> filter;
  using GetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
  auto entry = reinterpret_cast<GetClassObject>(GetProcAddress(module_, "DllGetClassObject"));
  // E_FAIL stays the result when the module exports no DllGetClassObject or the factory cannot be
  // had; the filter is then null.
  HRESULT result = E_FAIL;
  ComPtr<IClassFactory> factory;
  if (entry != nullptr && SUCCEEDED(entry(CLSID_AvcDecFilter, IID_IClassFactory, factory.ReceiveVoid())))
    result = factory->CreateInstance(nullptr, IID_IBaseFilter, filter.ReceiveVoid());
  if (hr != nullptr) *hr = result;
  return filter;
}

CMediaType AvcInputType(REFGUID subtype, int width, int height, const std::vector<uint8_t>& extra,
                        REFERENCE_TIME frameDuration) {
  CMediaType mt(&MEDIATYPE_Video);
  mt.SetSubtype(&subtype);
  mt.SetFormatType(&FORMAT_VideoInfo2);
  // The block is sized for the header plus `extra`, and `extra` is copied straight after the
  // header below.
  BYTE* format = mt.AllocFormatBuffer(static_cast<ULONG>(sizeof(VIDEOINFOHEADER2) + extra.size()));
  auto* info = reinterpret_cast<VIDEOINFOHEADER2*>(format);
  // The source rectangle covers the whole frame; for example 640×480 gives {0, 0, 640, 480}.
  info->rcSource = RECT{0, 0, width, height};
  info->AvgTimePerFrame = frameDuration;
  // The picture aspect is always 4:3 here, whatever the size; tests that need another ratio
  // overwrite it.
  info->dwPictAspectRatioX = 4;
  info->dwPictAspectRatioY = 3;
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = width;
  info->bmiHeader.biHeight = height;
  std::copy(extra.begin(), extra.end(), format + sizeof(VIDEOINFOHEADER2));
  return mt;
}

DecoderGraph::DecoderGraph(IBaseFilter* decoderFilter, const CMediaType& input,
                           std::vector<std::pair<GUID, GUID>> accepted)
    : decoder(decoderFilter) {
  EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                             graph.ReceiveVoid()),
            S_OK);
  control = graph.As<IMediaControl>(IID_IMediaControl);
  events = graph.As<IMediaEventEx>(IID_IMediaEventEx);
  HRESULT hr = S_OK;
  // `source` and `renderer` keep raw pointers for the tests' own calls, while sourceFilter and
  // rendererFilter hold the references that keep the objects alive.
  source = new ScriptedSource(nullptr, &hr);
  sourceFilter = Adopt<IBaseFilter>(source, IID_IBaseFilter);
  renderer = new RecordingRenderer(nullptr, &hr);
  rendererFilter = Adopt<IBaseFilter>(renderer, IID_IBaseFilter);
  renderer->SetAcceptedTypes(std::move(accepted));
  source->SetMediaType(input);
  // Four buffers of 1 << 20 bytes (1 MiB) each for the source's samples.
  source->SetBuffers(4, 1 << 20);
  graph->AddFilter(sourceFilter.Get(), u"source");
  graph->AddFilter(decoder, u"decoder");
  graph->AddFilter(rendererFilter.Get(), u"renderer");
  // Without a reference clock, samples are passed on as soon as they arrive instead of waiting for
  // their times.
  graph.As<IMediaFilter>(IID_IMediaFilter)->SetSyncSource(nullptr);
  // The connection results are recorded rather than asserted, so a test can expect either a
  // success or a refusal.
  inputConnect = graph->ConnectDirect(PinOf(sourceFilter.Get(), u"1").Get(), PinOf(decoder, u"In").Get(), nullptr);
  outputConnect =
      graph->ConnectDirect(PinOf(decoder, u"Out").Get(), PinOf(rendererFilter.Get(), u"In").Get(), nullptr);
}

DecoderGraph::~DecoderGraph() {
  // The graph is stopped before its filters are removed; the decoder pointer is not owned here and
  // is only taken out of the graph.
  if (control) control->Stop();
  if (graph) {
    graph->RemoveFilter(sourceFilter.Get());
    graph->RemoveFilter(decoder);
    graph->RemoveFilter(rendererFilter.Get());
  }
}

}  // namespace tlx::avctest
