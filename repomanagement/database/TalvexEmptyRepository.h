#pragma once
// An empty embedded repository as the program creates one: the repository schema from the program's own
// SQL scripts through the repository database manager, and the rows an empty repository starts with (the
// language "E", the ERP type it is stamped with, its UTF-8 encoding). The build makes the shipped Demo
// repositories with it, and the first opening of a Demo repository fills a fresh one of these.
#include <QString>

class TADxConnectionKW;

// AConnection is open on a new, empty SQLite database; AERPCode is an ERP type's unique id ("SAP", "PSoft").
void CreateEmptyRepositorySchema(TADxConnectionKW& AConnection, const QString& AScriptPath, const QString& AERPCode);
