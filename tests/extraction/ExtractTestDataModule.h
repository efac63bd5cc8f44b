#pragma once
// The one data module of this test process (the repository's object pool attaches to its meta base once),
// shared by the extraction tests; ARepoNo receives a new number for a repository of the caller's own.
class TdmFrmTalvex;
TdmFrmTalvex& ExtractTestDataModule(int& ARepoNo);
