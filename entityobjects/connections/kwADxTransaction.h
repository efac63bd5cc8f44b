#pragma once
// Ending a transaction of a connection so that nothing of it stays half done.
class TADxConnectionKW;

// Commits the open transaction of AConnection (none open: nothing); one that cannot be committed is rolled
// back and the commit's error is raised.
void ADxCommitTransOrRollBack(TADxConnectionKW& AConnection);
