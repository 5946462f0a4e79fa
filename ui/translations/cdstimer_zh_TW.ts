<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="en">
<context>
    <name>cdstimer</name>
    <message>
        <source>Records</source>
        <translation>記錄</translation>
    </message>
    <message>
        <source>Tab and Shift+Tab move between cells. Ctrl+Tab leaves the table, Ctrl+Shift+Tab goes back.</source>
        <translation>Tab 與 Shift+Tab 在儲存格之間移動，Ctrl+Tab 離開表格，Ctrl+Shift+Tab 回到前一個</translation>
    </message>
    <message>
        <source>No records. Insert adds one. Ctrl+Tab leaves the table, Ctrl+Shift+Tab goes back.</source>
        <translation>沒有記錄，Insert 新增一筆，Ctrl+Tab 離開表格，Ctrl+Shift+Tab 回到前一個</translation>
    </message>
    <message>
        <source>No columns, every field of the dataset is hidden. Tab leaves the table.</source>
        <translation>沒有欄位，資料集的欄位都已隱藏，Tab 離開表格</translation>
    </message>
    <message>
        <source>No records, the dataset is closed. Press %1 or %2.</source>
        <extracomment>%1 and %2 are the two buttons' captions</extracomment>
        <translation>沒有記錄，資料集已關閉，請按 %1 或 %2</translation>
    </message>
    <message>
        <source>row %1</source>
        <translation>第 %1 列</translation>
    </message>
    <message>
        <source>column %1</source>
        <extracomment>%1 is the column&apos;s title</extracomment>
        <translation>%1 欄</translation>
    </message>
    <message>
        <source>editing</source>
        <extracomment>the key just typed opened the cell's editor</extracomment>
        <translation>編輯中</translation>
    </message>
    <message>
        <source>record inserted</source>
        <translation>已插入記錄</translation>
    </message>
    <message>
        <source>insert cancelled</source>
        <translation>已取消插入</translation>
    </message>
    <message>
        <source>record deleted</source>
        <translation>已刪除記錄</translation>
    </message>
    <message>
        <source>open time %1 seconds</source>
        <extracomment>spoken after each timed open; no punctuation, which speech would spell out</extracomment>
        <translation>開啟時間 %1 秒</translation>
    </message>
    <message>
        <source>point</source>
        <extracomment>the open time's decimal point, as a word</extracomment>
        <translation>點</translation>
    </message>
    <message>
        <source>First</source>
        <translation>第一筆</translation>
    </message>
    <message>
        <source>Prior</source>
        <translation>上一筆</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一筆</translation>
    </message>
    <message>
        <source>Last</source>
        <translation>最後一筆</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>插入</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>編輯</translation>
    </message>
    <message>
        <source>Post</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>重新整理</translation>
    </message>
    <message>
        <source>Go to the first record</source>
        <translation>移到第一筆記錄</translation>
    </message>
    <message>
        <source>Go to the previous record</source>
        <translation>移到上一筆記錄</translation>
    </message>
    <message>
        <source>Go to the next record</source>
        <translation>移到下一筆記錄</translation>
    </message>
    <message>
        <source>Go to the last record</source>
        <translation>移到最後一筆記錄</translation>
    </message>
    <message>
        <source>Insert a new record</source>
        <translation>插入一筆新記錄</translation>
    </message>
    <message>
        <source>Delete the current record</source>
        <translation>刪除目前的記錄</translation>
    </message>
    <message>
        <source>Edit the current record</source>
        <translation>編輯目前的記錄</translation>
    </message>
    <message>
        <source>Post the changes to the record</source>
        <translation>儲存記錄的變更</translation>
    </message>
    <message>
        <source>Cancel the changes to the record</source>
        <translation>取消記錄的變更</translation>
    </message>
    <message>
        <source>Refresh the records</source>
        <translation>重新整理記錄</translation>
    </message>
    <message>
        <source>Reopen the dataset without an index and show how long it took</source>
        <extracomment>the first button's description</extracomment>
        <translation>不用索引重新開啟資料集，並顯示所花的時間</translation>
    </message>
    <message>
        <source>Reopen the dataset ordered on t1 and show how long it took</source>
        <extracomment>the second button's description</extracomment>
        <translation>依 t1 排序重新開啟資料集，並顯示所花的時間</translation>
    </message>
</context>
</TS>
