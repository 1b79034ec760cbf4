#pragma once

// The library tab wired to its controller: the views the controller drives
// (table, tree, workstation filter, library bar, import dialog and the header's
// reading chip) and the events of those views, each connection a step of its
// own.

#include <memory>

namespace sarnik
{
class LibraryWiringHost;

class LibraryWiring
{
public:
    /** Gives the controller its views and connects their events. */
    explicit LibraryWiring (LibraryWiringHost& content);
    /** The controller drives no view any more. */
    ~LibraryWiring();

private:
    class Views;

    void connectBusyState();
    void connectMainTab();
    void connectStartView();
    void connectLibraryBar();
    void connectImportDialog();
    void connectTreeSections();
    void connectTreeFolders();
    void connectDawFilter();
    void connectTable();

    LibraryWiringHost& content;
    std::unique_ptr<Views> views;
    bool wasReading = false;
};
} // namespace sarnik
