// The page view's printing texts and those of the print-to-file step.
#include "resources/ResourceModule.h"

MV_RESOURCES(VantrelPrintStrings)
{
    r.Strings({
        {26393, "There is no printer to print on.\n\nChoose or install a printer, then print again."},
        {26394, "Printing"},
        {61509, "pdf"},
        {61510, "Output.pdf"},
        {61511, "PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*||"},
        {61512, "Print to PDF File"},
        {61702, "The print could not be started."},
    });
}
