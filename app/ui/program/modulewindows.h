// The module windows of the GUI program and how the dashboard's requests reach them: the
// composition shared by tavirene and the whole-road window test.
#pragma once

#include <memory>

class TFormProjet;
class TFormPreformat;
class TFormPreformatTableur;
class TFormPDF2XML;
class TFormXMLReader;
class TFormAnnotate;
class TMainFormProcess;
class TFormProcessDB;
class TMainFormViewer;

// The module windows, each made at its first request and kept for the rest of the run.
struct ModuleWindows
{
    ModuleWindows();
    ~ModuleWindows();
    ModuleWindows(const ModuleWindows &) = delete;
    ModuleWindows &operator=(const ModuleWindows &) = delete;

    std::unique_ptr<TFormPreformat> textConverter;
    std::unique_ptr<TFormPreformatTableur> spreadsheetConverter;
    std::unique_ptr<TFormPDF2XML> pdfConverter;
    std::unique_ptr<TFormXMLReader> corpusReader;
    std::unique_ptr<TFormAnnotate> extract;
    std::unique_ptr<TMainFormProcess> process;
    std::unique_ptr<TFormProcessDB> clusteringDatabase;
    std::unique_ptr<TMainFormViewer> viewer;
};

// Connects the dashboard's requests to the module windows this program holds. A request
// left unconnected tells the user which tavirene-batch command does that work.
void connectModules(TFormProjet &dashboard, ModuleWindows &windows);
