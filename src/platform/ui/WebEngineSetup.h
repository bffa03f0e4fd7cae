#pragma once
// What the process needs before the web engine starts. WebView loads the engine module when the
// first web view is made and calls prepareWebEngineProcess just before, so a run that never opens
// a page makes no GL context and maps no GL driver (a software rasteriser costs tens of megabytes
// on a display without a GPU).
#include <QByteArray>

namespace kit {

// Prepares the process for the web engine, once (later calls do nothing):
//  - the GL context the engine's compositor shares its textures with, which Qt would otherwise
//    make at start-up for Qt::AA_ShareOpenGLContexts. Where the platform has no GL the context
//    stays invalid and the engine composes in software;
//  - the engine's switches (QTWEBENGINE_CHROMIUM_FLAGS, see webEngineSwitches);
//  - its console output: the engine's set-up report, notices and page console messages only
//    when the log level is debug or verbose.
// Must run on the main thread, with the application made.
void prepareWebEngineProcess();

// The engine's switches: current (what the environment holds) with the app's own added. Pages
// draw overlay scroll bars, as on a phone, and unless diagnostics is set the engine logs only
// fatal errors. Switches already in current win; features join an --enable-features there.
QByteArray webEngineSwitches(const QByteArray &current, bool diagnostics);

// Whether this process has a GL driver mapped: a DRI driver (such as the software rasteriser) or
// LLVM under it. For the start-up measurements.
bool glDriverMapped();

} // namespace kit
