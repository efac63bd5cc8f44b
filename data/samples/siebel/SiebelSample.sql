-- Sample Siebel source: an accounts, contacts and opportunities area read by the SQL extraction. Loaded
-- after SiebelSourceSchema.sql into bin/Samples/SiebelSample.db at build time. Rows that exist to exercise
-- one behaviour of the extraction say so in a comment.
-- Repositories: 1-1 "Siebel Repository" (the one extracted), 1-2 "Sales Prototype" (a few of the same
-- objects under other row ids and texts: they must never leak into an extraction of 1-1) and 1-3
-- "Retired Repository" (inactive, not offered).

BEGIN TRANSACTION;

INSERT INTO S_REPOSITORY VALUES ('1-1','Siebel Repository','N'),('1-2','Sales Prototype','N'),
 ('1-3','Retired Repository','Y');

-- ---- Tables: one line each (row id, name, user name, description, inactive) -------------------------------
INSERT INTO S_TABLE VALUES
 ('1-T01','1-1','S_PARTY','Party','Every person, organisation, position and household.','N'),
 ('1-T02','1-1','S_ORG_EXT','Account','Accounts: the organisations the company does business with.','N'),
 ('1-T03','1-1','S_ORG_EXT_X','Account Extension','One-to-one extension columns of S_ORG_EXT.','N'),
 ('1-T04','1-1','S_CONTACT','Contact','Persons: contacts, employees and users.','N'),
 ('1-T05','1-1','S_CONTACT_X','Contact Extension','One-to-one extension columns of S_CONTACT.','N'),
 ('1-T06','1-1','S_OPTY','Opportunity','Potential revenue-generating events.','N'),
 ('1-T07','1-1','S_OPTY_X','Opportunity Extension',NULL,'N'),
 ('1-T08','1-1','S_OPTY_CON','Opportunity Contact','Contacts of an opportunity.','N'),
 ('1-T09','1-1','S_OPTY_ORG','Opportunity Account','Accounts of an opportunity.','N'),
 -- A table with a two-column key: foreign keys to it yield no relationship.
 ('1-T10','1-1','S_OPTY_POSTN','Opportunity Position','Sales team of an opportunity.','N'),
 ('1-T11','1-1','S_ADDR_PER','Personal Address',NULL,'N'),
 ('1-T12','1-1','S_ADDR_ORG','Business Address',NULL,'N'),
 ('1-T13','1-1','S_CON_ADDR','Contact Address','Addresses of contacts and accounts.','N'),
 ('1-T14','1-1','S_POSTN','Position','Positions of the organisation chart.','N'),
 ('1-T15','1-1','S_BU','Organization',NULL,'N'),
 ('1-T16','1-1','S_EMP_PER','Employee','Employees.','N'),
 ('1-T17','1-1','S_USER','User','Users who may log in.','N'),
 ('1-T18','1-1','S_PROD_INT','Product','Internal products.','N'),
 ('1-T19','1-1','S_REVN','Revenue','Revenue lines of opportunities.','N'),
 ('1-T20','1-1','S_EVT_ACT','Activity','Activities: calls, meetings, tasks.','N'),
 ('1-T21','1-1','S_ACT_EMP','Activity Employee',NULL,'N'),
 ('1-T22','1-1','S_ACCNT_POSTN','Account Position','Sales team of an account.','N'),
 ('1-T23','1-1','S_POSTN_CON','Position Contact',NULL,'N'),
 ('1-T24','1-1','S_INDUST','Industry',NULL,'N'),
 ('1-T25','1-1','S_ORG_INDUST','Account Industry',NULL,'N'),
 ('1-T26','1-1','S_SRC','Campaign','Marketing sources and campaigns.','N'),
 ('1-T27','1-1','S_OPTY_SRC','Opportunity Campaign',NULL,'N'),
 ('1-T28','1-1','S_NOTE_OPTY','Opportunity Note',NULL,'N'),
 ('1-T29','1-1','S_CURCY','Currency','Currencies.','N'),
 ('1-T30','1-1','S_OPTY_STG','Opportunity Stage',NULL,'N'),
 -- Inactive: neither the table nor its columns, indexes or foreign keys are extracted.
 ('1-T31','1-1','S_ORG_OLD','Account (old)','Replaced by S_ORG_EXT.','Y'),
 -- The prototype repository: same names, other row ids and texts.
 ('2-T02','1-2','S_ORG_EXT','Prototype Account',NULL,'N'),
 ('2-T04','1-2','S_CONTACT','Prototype Contact',NULL,'N'),
 ('2-T99','1-2','S_PROTO_ONLY','Prototype Only',NULL,'N');

-- ---- Columns: (table, name, user name, data type, length, scale, key, required, foreign-key table,
-- LOV type, LOV bounded, validation), numbered in this order per table ----------------------------------
CREATE TEMP TABLE SAMPLE_COLUMN (TBL, NAME, USER_NAME, DATA_TYPE, LENGTH, SCALE, PR_KEY, REQUIRED, FKEY,
                                 LOV, BOUNDED, VALID);
INSERT INTO SAMPLE_COLUMN VALUES
 ('1-T01','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T01','PARTY_TYPE_CD','Party Type','V',30,0,'N','Y',NULL,'PARTY_TYPE_CD','Y',NULL),
 ('1-T01','NAME','Name','V',100,0,'N','Y',NULL,NULL,NULL,NULL),
 ('1-T01','LAST_UPD','Updated','T',7,0,'N','Y',NULL,NULL,NULL,NULL),
 ('1-T02','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T02','PAR_ROW_ID','Parent Row Id','V',15,0,'N','Y','1-T01',NULL,NULL,NULL),
 ('1-T02','NAME','Account Name','V',100,0,'N','Y',NULL,NULL,NULL,NULL),
 ('1-T02','LOC','Site','V',50,0,'N','N',NULL,NULL,NULL,NULL),
 -- One LOV type on two columns of different length: two domains share its values.
 ('1-T02','CUST_STAT_CD','Account Status','V',30,0,'N','N',NULL,'ACCOUNT_STATUS','Y','[Account Status] <> ''Deleted'''),
 ('1-T02','OU_TYPE_CD','Account Type','V',30,0,'N','N',NULL,'ACCOUNT_TYPE','N',NULL),
 ('1-T02','PR_POSTN_ID','Primary Position','V',15,0,'N','N','1-T14',NULL,NULL,NULL),
 ('1-T02','PR_INDUST_ID','Primary Industry','V',15,0,'N','N','1-T24',NULL,NULL,NULL),
 ('1-T02','BASE_CURCY_CD','Currency','V',20,0,'N','N','1-T29',NULL,NULL,NULL),
 ('1-T02','ANNUAL_REVN','Annual Revenue','N',22,7,'N','N',NULL,NULL,NULL,NULL),
 -- Number with scale 0: always length 10.
 ('1-T02','EMP_COUNT','Employees','N',22,0,'N','N',NULL,NULL,NULL,NULL),
 ('1-T02','ACCNT_FLG','Account Flag','C',1,0,'N','Y',NULL,NULL,NULL,NULL),
 ('1-T02','CREATED','Created','T',7,0,'N','Y',NULL,NULL,NULL,NULL),
 -- A column referring to the inactive table: no relationship.
 ('1-T02','OLD_ORG_ID','Old Account','V',15,0,'N','N','1-T31',NULL,NULL,NULL),
 ('1-T03','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T03','PAR_ROW_ID','Parent Row Id','V',15,0,'N','Y','1-T02',NULL,NULL,NULL),
 ('1-T03','ATTRIB_01','Segment','V',100,0,'N','N',NULL,NULL,NULL,NULL),
 ('1-T03','ATTRIB_14','Rating','N',10,2,'N','N',NULL,NULL,NULL,NULL),
 ('1-T04','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T04','PAR_ROW_ID','Parent Row Id','V',15,0,'N','Y','1-T01',NULL,NULL,NULL),
 ('1-T04','FST_NAME','First Name','V',50,0,'N','Y',NULL,NULL,NULL,NULL),
 ('1-T04','LAST_NAME','Last Name','V',50,0,'N','Y',NULL,NULL,NULL,NULL),
 ('1-T04','PER_TITLE','Title','V',15,0,'N','N',NULL,'MR_MS','Y',NULL),
 ('1-T04','PR_DEPT_OU_ID','Account','V',15,0,'N','N','1-T02',NULL,NULL,NULL),
 ('1-T04','PR_POSTN_ID','Primary Position','V',15,0,'N','N','1-T14',NULL,NULL,NULL),
 ('1-T04','CON_CD','Contact Type','V',10,0,'N','N',NULL,'ACCOUNT_STATUS','Y',NULL),
 ('1-T04','WORK_PH_NUM','Work Phone','V',40,0,'N','N',NULL,NULL,NULL,NULL),
 ('1-T04','EMAIL_ADDR','Email','V',100,0,'N','N',NULL,NULL,NULL,NULL),
 ('1-T04','BIRTH_DT','Birth Date','D',7,0,'N','N',NULL,NULL,NULL,NULL),
 ('1-T04','COMMENTS','Comments','L',0,0,'N','N',NULL,NULL,NULL,NULL),
 ('1-T05','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T05','PAR_ROW_ID','Parent Row Id','V',15,0,'N','Y','1-T04',NULL,NULL,NULL),
 ('1-T05','ATTRIB_03','Hobby','V',100,0,'N','N',NULL,NULL,NULL,NULL),
 ('1-T06','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T06','NAME','Opportunity Name','V',100,0,'N','Y',NULL,NULL,NULL,NULL),
 ('1-T06','PR_DEPT_OU_ID','Account','V',15,0,'N','N','1-T02',NULL,NULL,NULL),
 ('1-T06','PR_CON_ID','Key Contact','V',15,0,'N','N','1-T04',NULL,NULL,NULL),
 ('1-T06','PR_POSTN_ID','Primary Position','V',15,0,'N','N','1-T14',NULL,NULL,NULL),
 ('1-T06','CURR_STG_ID','Sales Stage','V',15,0,'N','N','1-T30',NULL,NULL,NULL),
 ('1-T06','STATUS_CD','Status','V',30,0,'N','N',NULL,'OPTY_STATUS','Y',NULL),
 ('1-T06','PRIORITY_CD','Priority','V',30,0,'N','N',NULL,'OPTY_PRIORITY','N',NULL),
 ('1-T06','SUM_REVN_AMT','Revenue','N',22,7,'N','N',NULL,NULL,NULL,NULL),
 ('1-T06','SUM_WIN_PROB','Probability %','N',10,0,'N','N',NULL,NULL,NULL,NULL),
 -- Number with other lengths and scale 0 between other lengths: still the one domain N_000010.
 ('1-T06','SALES_CYCLE','Days in Cycle','N',15,0,'N','N',NULL,NULL,NULL,NULL),
 ('1-T06','CLOSE_DT','Close Date','D',7,0,'N','N',NULL,NULL,NULL,NULL),
 ('1-T06','CURCY_CD','Currency','V',20,0,'N','N','1-T29',NULL,NULL,NULL),
 ('1-T07','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T07','PAR_ROW_ID','Parent Row Id','V',15,0,'N','Y','1-T06',NULL,NULL,NULL),
 ('1-T07','ATTRIB_05','Competitor','V',100,0,'N','N',NULL,NULL,NULL,NULL),
 ('1-T08','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T08','OPTY_ID','Opportunity','V',15,0,'N','Y','1-T06',NULL,NULL,NULL),
 ('1-T08','PER_ID','Contact','V',15,0,'N','Y','1-T04',NULL,NULL,NULL),
 ('1-T08','ROLE_CD','Role','V',30,0,'N','N',NULL,'OPTY_CON_ROLE','Y',NULL),
 ('1-T09','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T09','OPTY_ID','Opportunity','V',15,0,'N','Y','1-T06',NULL,NULL,NULL),
 ('1-T09','OU_ID','Account','V',15,0,'N','Y','1-T02',NULL,NULL,NULL),
 ('1-T10','OPTY_ID','Opportunity','V',15,0,'Y','Y','1-T06',NULL,NULL,NULL),
 ('1-T10','POSITION_ID','Position','V',15,0,'Y','Y','1-T14',NULL,NULL,NULL),
 ('1-T10','ROW_ID','Row Id','V',15,0,'N','Y',NULL,NULL,NULL,NULL),
 ('1-T10','REVN_SHARE','Revenue Share','N',22,7,'N','N',NULL,NULL,NULL,NULL),
 ('1-T11','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T11','ADDR','Street Address','V',200,0,'N','Y',NULL,NULL,NULL,NULL),
 ('1-T11','CITY','City','V',50,0,'N','N',NULL,NULL,NULL,NULL),
 ('1-T11','ZIPCODE','Postal Code','V',30,0,'N','N',NULL,NULL,NULL,NULL),
 ('1-T11','COUNTRY','Country','V',30,0,'N','N',NULL,'COUNTRY','Y',NULL),
 ('1-T12','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T12','OU_ID','Account','V',15,0,'N','Y','1-T02',NULL,NULL,NULL),
 ('1-T12','ADDR','Street Address','V',200,0,'N','Y',NULL,NULL,NULL,NULL),
 ('1-T12','CITY','City','V',50,0,'N','N',NULL,NULL,NULL,NULL),
 ('1-T12','COUNTRY','Country','V',30,0,'N','N',NULL,'COUNTRY','Y',NULL),
 ('1-T13','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T13','CONTACT_ID','Contact','V',15,0,'N','N','1-T04',NULL,NULL,NULL),
 ('1-T13','ACCNT_ID','Account','V',15,0,'N','N','1-T02',NULL,NULL,NULL),
 ('1-T13','ADDR_PER_ID','Address','V',15,0,'N','Y','1-T11',NULL,NULL,NULL),
 ('1-T13','ADDR_TYPE_CD','Address Type','V',30,0,'N','N',NULL,'ADDRESS_TYPE','N',NULL),
 ('1-T14','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T14','NAME','Position','V',50,0,'N','Y',NULL,NULL,NULL,NULL),
 ('1-T14','BU_ID','Organization','V',15,0,'N','Y','1-T15',NULL,NULL,NULL),
 ('1-T14','PAR_POSTN_ID','Parent Position','V',15,0,'N','N','1-T14',NULL,NULL,NULL),
 ('1-T14','PR_EMP_ID','Primary Employee','V',15,0,'N','N','1-T16',NULL,NULL,NULL),
 ('1-T15','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T15','NAME','Organization','V',100,0,'N','Y',NULL,NULL,NULL,NULL),
 ('1-T16','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T16','PAR_ROW_ID','Parent Row Id','V',15,0,'N','Y','1-T04',NULL,NULL,NULL),
 ('1-T16','EMP_NUM','Employee Number','V',30,0,'N','N',NULL,NULL,NULL,NULL),
 ('1-T16','HIRE_DT','Hire Date','D',7,0,'N','N',NULL,NULL,NULL,NULL),
 ('1-T17','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T17','PAR_ROW_ID','Parent Row Id','V',15,0,'N','Y','1-T04',NULL,NULL,NULL),
 ('1-T17','LOGIN','User ID','V',50,0,'N','Y',NULL,NULL,NULL,NULL),
 ('1-T18','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T18','NAME','Product','V',100,0,'N','Y',NULL,NULL,NULL,NULL),
 ('1-T18','PART_NUM','Part #','V',50,0,'N','N',NULL,NULL,NULL,NULL),
 ('1-T18','PROD_TYPE_CD','Product Type','V',30,0,'N','N',NULL,'PRODUCT_TYPE','N',NULL),
 ('1-T19','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T19','OPTY_ID','Opportunity','V',15,0,'N','N','1-T06',NULL,NULL,NULL),
 ('1-T19','PROD_ID','Product','V',15,0,'N','N','1-T18',NULL,NULL,NULL),
 ('1-T19','REVN_AMT','Revenue','N',22,7,'N','N',NULL,NULL,NULL,NULL),
 ('1-T19','QTY','Quantity','N',22,7,'N','N',NULL,NULL,NULL,NULL),
 -- A foreign key to the two-column key of S_OPTY_POSTN: no relationship.
 ('1-T19','OPTY_POSTN_ID','Sales Team Member','V',15,0,'N','N','1-T10',NULL,NULL,NULL),
 ('1-T20','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T20','TODO_CD','Type','V',30,0,'N','N',NULL,'TODO_TYPE','Y',NULL),
 ('1-T20','TARGET_OU_ID','Account','V',15,0,'N','N','1-T02',NULL,NULL,NULL),
 ('1-T20','TARGET_PER_ID','Contact','V',15,0,'N','N','1-T04',NULL,NULL,NULL),
 ('1-T20','OPTY_ID','Opportunity','V',15,0,'N','N','1-T06',NULL,NULL,NULL),
 ('1-T20','TODO_PLAN_START_DT','Planned Start','T',7,0,'N','N',NULL,NULL,NULL,NULL),
 ('1-T21','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T21','ACTIVITY_ID','Activity','V',15,0,'N','Y','1-T20',NULL,NULL,NULL),
 ('1-T21','EMP_ID','Employee','V',15,0,'N','Y','1-T16',NULL,NULL,NULL),
 ('1-T22','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T22','OU_EXT_ID','Account','V',15,0,'N','Y','1-T02',NULL,NULL,NULL),
 ('1-T22','POSITION_ID','Position','V',15,0,'N','Y','1-T14',NULL,NULL,NULL),
 ('1-T23','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T23','CON_ID','Contact','V',15,0,'N','Y','1-T04',NULL,NULL,NULL),
 ('1-T23','POSTN_ID','Position','V',15,0,'N','Y','1-T14',NULL,NULL,NULL),
 ('1-T24','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T24','NAME','Industry','V',50,0,'N','Y',NULL,NULL,NULL,NULL),
 ('1-T24','SIC','SIC Code','V',30,0,'N','N',NULL,NULL,NULL,NULL),
 ('1-T25','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T25','OU_ID','Account','V',15,0,'N','Y','1-T02',NULL,NULL,NULL),
 ('1-T25','INDUST_ID','Industry','V',15,0,'N','Y','1-T24',NULL,NULL,NULL),
 ('1-T26','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T26','NAME','Campaign','V',100,0,'N','Y',NULL,NULL,NULL,NULL),
 ('1-T26','SRC_CD','Source Type','V',30,0,'N','N',NULL,'SOURCE_TYPE','N',NULL),
 ('1-T27','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T27','OPTY_ID','Opportunity','V',15,0,'N','Y','1-T06',NULL,NULL,NULL),
 ('1-T27','SRC_ID','Campaign','V',15,0,'N','Y','1-T26',NULL,NULL,NULL),
 ('1-T28','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T28','OPTY_ID','Opportunity','V',15,0,'N','Y','1-T06',NULL,NULL,NULL),
 ('1-T28','NOTE','Note','L',0,0,'N','N',NULL,NULL,NULL,NULL),
 ('1-T29','ROW_ID','Row Id','V',15,0,'N','Y',NULL,NULL,NULL,NULL),
 ('1-T29','CURCY_CD','Currency Code','V',20,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T29','NAME','Currency','V',50,0,'N','Y',NULL,NULL,NULL,NULL),
 ('1-T29','EXCH_RATE','Exchange Rate','N',22,7,'N','N',NULL,NULL,NULL,NULL),
 ('1-T30','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T30','NAME','Sales Stage','V',50,0,'N','Y',NULL,'SALES_STAGE','Y',NULL),
 ('1-T30','PHASE_CD','Phase','V',30,0,'N','N',NULL,NULL,NULL,NULL),
 ('1-T30','STG_ORDER','Order','N',22,0,'N','N',NULL,NULL,NULL,NULL),
 ('1-T31','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('1-T31','NAME','Account Name','V',100,0,'N','Y',NULL,NULL,NULL,NULL),
 ('2-T02','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('2-T02','NAME','Prototype Name','V',80,0,'N','Y',NULL,NULL,NULL,NULL),
 ('2-T04','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL),
 ('2-T04','PR_DEPT_OU_ID','Account','V',15,0,'N','N','2-T02',NULL,NULL,NULL),
 ('2-T99','ROW_ID','Row Id','V',15,0,'Y','Y',NULL,NULL,NULL,NULL);
INSERT INTO S_COLUMN (ROW_ID, REPOSITORY_ID, TBL_ID, NAME, USER_NAME, DESC_TEXT, SEQUENCE, PR_KEY, REQUIRED,
                      FKEY_TBL_ID, LOV_TYPE_CD, DATA_TYPE, LENGTH, SCALE, LOV_BOUNDED, VALID_CONDITION, INACTIVE_FLG)
 SELECT substr(C.TBL, 1, 2) || 'C' || C.rowid, T.REPOSITORY_ID, C.TBL, C.NAME, C.USER_NAME,
        CASE WHEN C.NAME = 'ROW_ID' THEN 'Unique row identifier.' END,
        (SELECT COUNT(*) FROM SAMPLE_COLUMN X WHERE X.TBL = C.TBL AND X.rowid <= C.rowid),
        C.PR_KEY, C.REQUIRED, C.FKEY, C.LOV, C.DATA_TYPE, C.LENGTH, C.SCALE, C.BOUNDED, C.VALID, 'N'
 FROM SAMPLE_COLUMN C JOIN S_TABLE T ON T.ROW_ID = C.TBL;
-- An inactive column of an active table, and a column whose table does not exist.
UPDATE S_COLUMN SET INACTIVE_FLG = 'Y' WHERE TBL_ID = '1-T04' AND NAME = 'BIRTH_DT';
INSERT INTO S_COLUMN (ROW_ID, REPOSITORY_ID, TBL_ID, NAME, SEQUENCE, PR_KEY, REQUIRED, DATA_TYPE, LENGTH, SCALE,
                      INACTIVE_FLG)
 VALUES ('1-CORPHAN','1-1','1-T77','ORPHAN_COL',1,'N','N','V',10,0,'N');

-- ---- Indexes: (table, index, unique, columns by name) -------------------------------------------------------
CREATE TEMP TABLE SAMPLE_INDEX (TBL, NAME, ISUNIQUE, COLS);
INSERT INTO SAMPLE_INDEX VALUES
 ('1-T02','S_ORG_EXT_P1','Y','ROW_ID'),
 ('1-T02','S_ORG_EXT_U1','Y','NAME,LOC'),
 ('1-T02','S_ORG_EXT_M1','N','CUST_STAT_CD'),
 ('1-T04','S_CONTACT_P1','Y','ROW_ID'),
 ('1-T04','S_CONTACT_M1','N','LAST_NAME,FST_NAME'),
 ('1-T06','S_OPTY_P1','Y','ROW_ID'),
 ('1-T06','S_OPTY_M1','N','NAME'),
 ('1-T06','S_OPTY_F1','N','PR_DEPT_OU_ID'),
 ('1-T10','S_OPTY_POSTN_U1','Y','OPTY_ID,POSITION_ID'),
 ('1-T14','S_POSTN_U1','Y','NAME,BU_ID'),
 ('1-T19','S_REVN_F1','N','OPTY_ID'),
 ('1-T29','S_CURCY_U1','Y','CURCY_CD'),
 ('1-T31','S_ORG_OLD_P1','Y','ROW_ID'),
 ('2-T02','S_ORG_EXT_P1','Y','ROW_ID');
INSERT INTO S_INDEX (ROW_ID, REPOSITORY_ID, TBL_ID, NAME, ISUNIQUE, INACTIVE_FLG)
 SELECT substr(I.TBL, 1, 2) || 'I' || I.rowid, T.REPOSITORY_ID, I.TBL, I.NAME, I.ISUNIQUE, 'N'
 FROM SAMPLE_INDEX I JOIN S_TABLE T ON T.ROW_ID = I.TBL;
-- An inactive index.
INSERT INTO S_INDEX VALUES ('1-IOLD','1-1','1-T04','S_CONTACT_OLD','N','Y');
INSERT INTO S_INDEX_COLUMN VALUES ('1-ICOLD','1-1','1-IOLD',
 (SELECT ROW_ID FROM S_COLUMN WHERE TBL_ID = '1-T04' AND NAME = 'EMAIL_ADDR'),1,'N');
WITH RECURSIVE SPLIT(IDX, TBL, REST, COL, POSTN) AS (
  SELECT I.rowid, I.TBL, I.COLS || ',', NULL, 0 FROM SAMPLE_INDEX I
  UNION ALL
  SELECT IDX, TBL, substr(REST, instr(REST, ',') + 1), substr(REST, 1, instr(REST, ',') - 1), POSTN + 1
  FROM SPLIT WHERE REST <> '')
INSERT INTO S_INDEX_COLUMN (ROW_ID, REPOSITORY_ID, INDEX_ID, COL_ID, COL_POSTN, INACTIVE_FLG)
 SELECT substr(S.TBL, 1, 2) || 'IC' || S.IDX || '-' || S.POSTN, C.REPOSITORY_ID,
        substr(S.TBL, 1, 2) || 'I' || S.IDX, C.ROW_ID, S.POSTN, 'N'
 FROM SPLIT S JOIN S_COLUMN C ON C.TBL_ID = S.TBL AND C.NAME = S.COL
 WHERE S.COL IS NOT NULL;

-- ---- Lists of values: (type, sub type, name, value, order, language, active) -------------------------------
INSERT INTO S_LST_OF_VAL (ROW_ID, TYPE, SUB_TYPE, NAME, VAL, ORDER_BY, LANG_ID, ACTIVE_FLG)
 SELECT 'L' || V.column1, V.column2, V.column3, V.column4, V.column5, V.column6, V.column7, V.column8
 FROM (VALUES
 (1,'ACCOUNT_STATUS',NULL,'Active','Active customer',1,'ENU','Y'),
 (2,'ACCOUNT_STATUS',NULL,'Inactive','No longer active',2,'ENU','Y'),
 -- Two keys that are equal once cut to the 10 characters of the shorter domain: that domain keeps one.
 (3,'ACCOUNT_STATUS',NULL,'Qualified Lead','Qualified lead',3,'ENU','Y'),
 (4,'ACCOUNT_STATUS',NULL,'Qualified Prospect','Qualified prospect',4,'ENU','Y'),
 -- Another language and an inactive value: not extracted.
 (5,'ACCOUNT_STATUS',NULL,'Aktiv','Aktiver Kunde',1,'DEU','Y'),
 (6,'ACCOUNT_STATUS',NULL,'Deleted','Deleted',9,'ENU','N'),
 (7,'ACCOUNT_TYPE',NULL,'Customer','Customer',1,'ENU','Y'),
 (8,'ACCOUNT_TYPE',NULL,'Competitor','Competitor',2,'ENU','Y'),
 (9,'ACCOUNT_TYPE',NULL,'Partner','Partner',3,'ENU','Y'),
 (10,'MR_MS',NULL,'Mr.','Mister',1,'ENU','Y'),
 (11,'MR_MS',NULL,'Ms.','Miss',2,'ENU','Y'),
 (12,'MR_MS',NULL,'Dr.','Doctor',3,'ENU','Y'),
 -- Sub types: the key becomes sub type + "-" + name.
 (13,'OPTY_STATUS','Open','Pending','Pending',1,'ENU','Y'),
 (14,'OPTY_STATUS','Open','In Progress','In progress',2,'ENU','Y'),
 (15,'OPTY_STATUS','Closed','Won','Won',3,'ENU','Y'),
 (16,'OPTY_STATUS','Closed','Lost','Lost',4,'ENU','Y'),
 (17,'OPTY_PRIORITY',NULL,'1-ASAP','As soon as possible',1,'ENU','Y'),
 (18,'OPTY_PRIORITY',NULL,'2-High','High',2,'ENU','Y'),
 (19,'OPTY_PRIORITY',NULL,'3-Medium','Medium',3,'ENU','Y'),
 (20,'OPTY_PRIORITY',NULL,'4-Low','Low',4,'ENU','Y'),
 (21,'OPTY_CON_ROLE',NULL,'Decision Maker','Decision maker',1,'ENU','Y'),
 (22,'OPTY_CON_ROLE',NULL,'Influencer','Influencer',2,'ENU','Y'),
 (23,'COUNTRY',NULL,'USA','United States of America',1,'ENU','Y'),
 (24,'COUNTRY',NULL,'Germany','Germany',2,'ENU','Y'),
 (25,'COUNTRY',NULL,'Côte d''Ivoire','Côte d''Ivoire',3,'ENU','Y'),
 (26,'ADDRESS_TYPE',NULL,'Billing','Billing address',1,'ENU','Y'),
 (27,'ADDRESS_TYPE',NULL,'Shipping','Shipping address',2,'ENU','Y'),
 (28,'PRODUCT_TYPE',NULL,'Product','Product',1,'ENU','Y'),
 (29,'PRODUCT_TYPE',NULL,'Service','Service',2,'ENU','Y'),
 (30,'TODO_TYPE',NULL,'Call','Call',1,'ENU','Y'),
 (31,'TODO_TYPE',NULL,'Meeting','Meeting',2,'ENU','Y'),
 (32,'TODO_TYPE',NULL,'Email','Email',3,'ENU','Y'),
 (33,'SOURCE_TYPE',NULL,'Campaign','Campaign',1,'ENU','Y'),
 (34,'SOURCE_TYPE',NULL,'Trade Show','Trade show',2,'ENU','Y'),
 (35,'SALES_STAGE',NULL,'01 - Prospecting','Prospecting',1,'ENU','Y'),
 (36,'SALES_STAGE',NULL,'02 - Qualification','Qualification',2,'ENU','Y'),
 (37,'SALES_STAGE',NULL,'03 - Closing','Closing',3,'ENU','Y'),
 (38,'PARTY_TYPE_CD',NULL,'Organization','Organization',1,'ENU','Y'),
 (39,'PARTY_TYPE_CD',NULL,'Person','Person',2,'ENU','Y'),
 (40,'PARTY_TYPE_CD',NULL,'Position','Position',3,'ENU','Y'),
 -- A type no column uses: not extracted.
 (41,'UNUSED_TYPE',NULL,'Nothing','Nothing',1,'ENU','Y')) V;

-- ---- Business components: (row id, repository, name, base table, comments, inactive) -----------------------
INSERT INTO S_BUSCOMP VALUES
 ('1-B01','1-1','Account','S_ORG_EXT','Organisations the company does business with.','N'),
 ('1-B02','1-1','Contact','S_CONTACT','Persons.','N'),
 ('1-B03','1-1','Opportunity','S_OPTY',NULL,'N'),
 ('1-B04','1-1','Business Address','S_ADDR_ORG',NULL,'N'),
 ('1-B05','1-1','Position','S_POSTN',NULL,'N'),
 ('1-B06','1-1','Action','S_EVT_ACT','Activities.','N'),
 ('1-B07','1-1','Revenue','S_REVN',NULL,'N'),
 ('1-B08','1-1','Opportunity Contact','S_OPTY_CON',NULL,'N'),
 -- No base table: a view of its own, but in no tree.
 ('1-B09','1-1','Account Summary VBC',NULL,'Virtual business component.','N'),
 -- A name of 70 characters: cut to 54 characters + "_" + the row id.
 ('1-B10','1-1','Account Opportunity Revenue Forecast by Quarter and Sale Region Detail',
  'S_REVN',NULL,'N'),
 -- No name: "BC_" + the row id.
 ('1-B11','1-1',NULL,'S_NOTE_OPTY',NULL,'N'),
 ('1-B12','1-1','Old Account','S_ORG_OLD',NULL,'Y'),
 ('2-B01','1-2','Account','S_ORG_EXT','Prototype account.','N');

-- ---- Joins of business components: (row id, business component, join name, destination table) -------------
INSERT INTO S_JOIN VALUES
 ('1-J01','1-1','1-B01','S_ORG_EXT_X','S_ORG_EXT_X','N'),
 ('1-J02','1-1','1-B01','Primary Industry','S_INDUST','N'),
 ('1-J03','1-1','1-B02','Contact Extension','S_CONTACT_X','N'),
 ('1-J04','1-1','1-B03','S_OPTY_X','S_OPTY_X','N'),
 ('1-J05','1-1','1-B03','Sales Stage','S_OPTY_STG','N');

-- ---- Fields: (business component, name, join, column, read only, calculated, calculated value, multi
-- valued, multi-value link, destination field, type, comments) --------------------------------------------
CREATE TEMP TABLE SAMPLE_FIELD (BC, NAME, JOIN_NAME, COL_NAME, READONLY, CALCULATED, CALCVAL, MULTI_VALUED,
                                MVLINK_NAME, DEST_FLD_NAME, TYPE, COMMENTS);
INSERT INTO SAMPLE_FIELD VALUES
 ('1-B01','Name',NULL,'NAME','N','N',NULL,'N',NULL,NULL,'DTYPE_TEXT','The account name.'),
 ('1-B01','Location',NULL,'LOC','N','N',NULL,'N',NULL,NULL,'DTYPE_TEXT',NULL),
 ('1-B01','Account Status',NULL,'CUST_STAT_CD','N','N',NULL,'N',NULL,NULL,'DTYPE_TEXT',NULL),
 ('1-B01','Annual Revenue',NULL,'ANNUAL_REVN','N','N',NULL,'N',NULL,NULL,'DTYPE_CURRENCY',NULL),
 -- A join with a destination table; a join name that S_JOIN does not know (the join name is the table).
 ('1-B01','Segment','S_ORG_EXT_X','ATTRIB_01','N','N',NULL,'N',NULL,NULL,'DTYPE_TEXT',NULL),
 ('1-B01','Industry','Primary Industry','NAME','Y','N',NULL,'N',NULL,NULL,'DTYPE_TEXT',NULL),
 ('1-B01','Position Name','S_POSTN','NAME','Y','N',NULL,'N',NULL,NULL,'DTYPE_TEXT',NULL),
 -- Calculated; multi-valued; both (calculated wins).
 ('1-B01','Full Name',NULL,NULL,'Y','Y','[Name] + ", " + [Location]','N',NULL,NULL,'dtype_text',NULL),
 ('1-B01','City',NULL,NULL,'N','N',NULL,'Y','Business Address','City','DTYPE_TEXT',NULL),
 ('1-B01','Primary City',NULL,NULL,'N','Y','[City]','Y','Business Address','City','DTYPE_TEXT',NULL),
 -- Neither column nor calculation: an ERP data error, kept as a calculated field.
 ('1-B01','Broken Field',NULL,NULL,'N','N',NULL,'N',NULL,NULL,'DTYPE_WHATEVER',NULL),
 ('1-B02','First Name',NULL,'FST_NAME','N','N',NULL,'N',NULL,NULL,'DTYPE_TEXT',NULL),
 ('1-B02','Last Name',NULL,'LAST_NAME','N','N',NULL,'N',NULL,NULL,'DTYPE_TEXT',NULL),
 ('1-B02','Title',NULL,'PER_TITLE','N','N',NULL,'N',NULL,NULL,'DTYPE_TEXT',NULL),
 ('1-B02','Account Id',NULL,'PR_DEPT_OU_ID','N','N',NULL,'N',NULL,NULL,'DTYPE_ID',NULL),
 ('1-B02','Work Phone #',NULL,'WORK_PH_NUM','N','N',NULL,'N',NULL,NULL,'DTYPE_PHONE',NULL),
 ('1-B02','Hobby','Contact Extension','ATTRIB_03','N','N',NULL,'N',NULL,NULL,'DTYPE_TEXT',NULL),
 ('1-B03','Name',NULL,'NAME','N','N',NULL,'N',NULL,NULL,'DTYPE_TEXT',NULL),
 ('1-B03','Account Id',NULL,'PR_DEPT_OU_ID','N','N',NULL,'N',NULL,NULL,'DTYPE_ID',NULL),
 ('1-B03','Revenue',NULL,'SUM_REVN_AMT','N','N',NULL,'N',NULL,NULL,'DTYPE_CURRENCY',NULL),
 ('1-B03','Close Date',NULL,'CLOSE_DT','N','N',NULL,'N',NULL,NULL,'DTYPE_DATE',NULL),
 ('1-B03','Sales Stage','Sales Stage','NAME','Y','N',NULL,'N',NULL,NULL,'DTYPE_TEXT',NULL),
 ('1-B03','Competitor','S_OPTY_X','ATTRIB_05','N','N',NULL,'N',NULL,NULL,'DTYPE_TEXT',NULL),
 ('1-B04','Street Address',NULL,'ADDR','N','N',NULL,'N',NULL,NULL,'DTYPE_TEXT',NULL),
 ('1-B04','City',NULL,'CITY','N','N',NULL,'N',NULL,NULL,'DTYPE_TEXT',NULL),
 ('1-B05','Name',NULL,'NAME','N','N',NULL,'N',NULL,NULL,'DTYPE_TEXT',NULL),
 ('1-B06','Type',NULL,'TODO_CD','N','N',NULL,'N',NULL,NULL,'DTYPE_TEXT',NULL),
 ('1-B06','Planned',NULL,'TODO_PLAN_START_DT','N','N',NULL,'N',NULL,NULL,'DTYPE_UTCDATETIME',NULL),
 ('1-B07','Revenue',NULL,'REVN_AMT','N','N',NULL,'N',NULL,NULL,'DTYPE_CURRENCY',NULL),
 ('1-B07','Quantity',NULL,'QTY','N','N',NULL,'N',NULL,NULL,'DTYPE_NUMBER',NULL),
 ('1-B08','Role',NULL,'ROLE_CD','N','N',NULL,'N',NULL,NULL,'DTYPE_TEXT',NULL),
 ('1-B09','Total Revenue',NULL,NULL,'Y','Y','Sum([Revenue])','N',NULL,NULL,'DTYPE_CURRENCY',NULL),
 ('1-B10','Revenue',NULL,'REVN_AMT','N','N',NULL,'N',NULL,NULL,'DTYPE_CURRENCY',NULL),
 ('1-B11','Note',NULL,'NOTE','N','N',NULL,'N',NULL,NULL,'DTYPE_NOTE',NULL),
 ('1-B12','Name',NULL,'NAME','N','N',NULL,'N',NULL,NULL,'DTYPE_TEXT',NULL),
 ('2-B01','Prototype Name',NULL,'NAME','N','N',NULL,'N',NULL,NULL,'DTYPE_TEXT',NULL);
INSERT INTO S_FIELD (ROW_ID, REPOSITORY_ID, BUSCOMP_ID, NAME, JOIN_NAME, COL_NAME, READONLY, CALCULATED, CALCVAL,
                     MULTI_VALUED, MVLINK_NAME, DEST_FLD_NAME, TYPE, COMMENTS, INACTIVE_FLG)
 SELECT substr(F.BC, 1, 2) || 'F' || F.rowid, B.REPOSITORY_ID, F.BC, F.NAME, F.JOIN_NAME, F.COL_NAME, F.READONLY,
        F.CALCULATED, F.CALCVAL, F.MULTI_VALUED, F.MVLINK_NAME, F.DEST_FLD_NAME, F.TYPE, F.COMMENTS, 'N'
 FROM SAMPLE_FIELD F JOIN S_BUSCOMP B ON B.ROW_ID = F.BC;
-- An inactive field.
UPDATE S_FIELD SET INACTIVE_FLG = 'Y' WHERE BUSCOMP_ID = '1-B02' AND NAME = 'Hobby';

-- ---- Business objects and their components -------------------------------------------------------------
INSERT INTO S_BUSOBJ VALUES
 ('1-O01','1-1','Account','N'),('1-O02','1-1','Contact','N'),('1-O03','1-1','Opportunity','N'),
 ('1-O04','1-1','Account Summary','N'),('1-O05','1-1','Forecast','N'),('1-O06','1-1','Retired Object','Y'),
 ('2-O01','1-2','Account','N');
INSERT INTO S_BOCOMP (ROW_ID, REPOSITORY_ID, BUSOBJ_ID, BC_NAME, INACTIVE_FLG)
 SELECT 'BOC' || V.column1, '1-' || substr(V.column2, 1, 1), V.column2, V.column3, 'N'
 FROM (VALUES
 (1,'1-O01','Account'),(2,'1-O01','Contact'),(3,'1-O01','Opportunity'),(4,'1-O01','Business Address'),
 (5,'1-O01','Position'),
 (6,'1-O02','Contact'),(7,'1-O02','Account'),(8,'1-O02','Action'),
 (9,'1-O03','Opportunity'),(10,'1-O03','Account'),(11,'1-O03','Revenue'),(12,'1-O03','Opportunity Contact'),
 (13,'1-O04','Account Summary VBC'),
 (15,'1-O05','Account Opportunity Revenue Forecast by Quarter and Sale Region Detail'),
 (16,'1-O06','Old Account'),
 (14,'2-O01','Account')) V;

-- ---- Views (row id, name, business object), screens and their views ------------------------------------------
INSERT INTO S_VIEW VALUES
 ('1-V01','1-1','Account List View','Account','N'),
 ('1-V02','1-1','Account Detail - Contacts View','Account','N'),
 ('1-V03','1-1','Contact List View','Contact','N'),
 ('1-V04','1-1','Opportunity List View','Opportunity','N'),
 ('1-V05','1-1','All Opportunities Across Organizations','Opportunity','N'),
 ('1-V06','1-1','Account Summary View','Account Summary','N'),
 ('1-V07','1-1','Revenue Forecast View','Forecast','N'),
 ('1-V08','1-1','Old Account View','Retired Object','N'),
 ('2-V01','1-2','Account List View','Account','N');
INSERT INTO S_SCREEN VALUES
 ('1-S01','1-1','Accounts Screen','N'),('1-S02','1-1','Contacts Screen','N'),
 ('1-S03','1-1','Opportunities Screen','N'),('1-S04','1-1','Forecast Screen','N'),
 ('2-S01','1-2','Accounts Screen','N');
INSERT INTO S_SCREEN_VIEW VALUES
 ('1-SV01','1-1','1-S01','Account List View','N'),
 ('1-SV02','1-1','1-S01','Account Detail - Contacts View','N'),
 ('1-SV03','1-1','1-S01','Contact List View','N'),
 ('1-SV04','1-1','1-S01','Account Summary View','N'),
 ('1-SV05','1-1','1-S01','Old Account View','N'),
 ('1-SV06','1-1','1-S02','Contact List View','N'),
 ('1-SV07','1-1','1-S03','Opportunity List View','N'),
 ('1-SV08','1-1','1-S03','All Opportunities Across Organizations','N'),
 ('1-SV09','1-1','1-S04','Revenue Forecast View','N'),
 ('2-SV01','1-2','2-S01','Account List View','N');

-- ---- Applications and their screen menus ------------------------------------------------------------------
INSERT INTO S_APPLICATION VALUES
 ('1-A01','1-1','Siebel Universal Agent','N'),
 ('1-A02','1-1','Siebel Sales','N'),
 -- A name longer than the limit: cut and given "_" and its row id.
 ('1-A03','1-1','Siebel Sales Enterprise Edition for Partner Relationship Management Portal','N'),
 ('1-A04','1-1','Siebel Retired Application','Y'),
 ('2-A01','1-2','Siebel Prototype','N');
INSERT INTO S_SCR_MENU_ITEM VALUES
 ('1-M01','1-1','1-A01','Accounts Screen','N'),('1-M02','1-1','1-A01','Contacts Screen','N'),
 ('1-M03','1-1','1-A01','Opportunities Screen','N'),('1-M04','1-1','1-A01','Forecast Screen','N'),
 ('1-M05','1-1','1-A02','Accounts Screen','N'),('1-M06','1-1','1-A02','Opportunities Screen','N'),
 ('1-M07','1-1','1-A03','Contacts Screen','N'),
 -- Siebel Sales meets the contact list as the last view of one screen and the first of the next.
 ('1-M09','1-1','1-A02','Contacts Screen','N'),
 ('1-M08','1-1','1-A04','Accounts Screen','N'),
 ('2-M01','1-2','2-A01','Accounts Screen','N');

COMMIT;
