#pragma once

namespace corvane {

class ConfigStore;
class MediaInspector;
class Dialogs;
class ToolRunner;
class BrowserOpener;
class JobRegistry;

// What a window needs from outside. Every window is handed these when it is built;
// nothing reaches a global store or a global window.
struct Services {
    ConfigStore& config;
    MediaInspector& media;
    Dialogs& dialogs;
    ToolRunner& tools;
    BrowserOpener& browser;
    JobRegistry& jobs;
};

} // namespace corvane
