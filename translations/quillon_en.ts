<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>TChecksumDialog</name>
    <message>
        <source>Quillon - 校验和</source>
        <translation>Quillon - Checksums</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>正在计算...</source>
        <translation>Calculating...</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
</context>
<context>
    <name>TDataInspectorPanel</name>
    <message>
        <source>小端</source>
        <translation>Little-endian</translation>
    </message>
    <message>
        <source>大端</source>
        <translation>Big-endian</translation>
    </message>
    <message>
        <source>地址 %1</source>
        <translation>Address %1</translation>
    </message>
</context>
<context>
    <name>TPageFrame</name>
    <message>
        <source>使用菜单打开文件或从文件管理器中拖放文件</source>
        <translation>Open a file from the menu or drop one here from the file manager</translation>
    </message>
    <message>
        <source>地址</source>
        <comment>narrow column</comment>
        <translation>Addr</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>描述</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>跳转</source>
        <translation>Jumps</translation>
    </message>
    <message>
        <source>注释</source>
        <translation>Comment</translation>
    </message>
</context>
<context>
    <name>TSaveQuestions</name>
    <message>
        <source>无法创建文件 &quot;%1&quot;。它是其他用户在任何人都可写入的文件夹中创建的链接，因此不会跟随它。</source>
        <translation>Cannot create file &quot;%1&quot;. It is a link that another user owns in a folder others can write to, so it is not followed.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 已存在。</source>
        <translation>&quot;%1&quot; already exists.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 是指向 &quot;%2&quot; 的链接，但 &quot;%2&quot; 不存在：保存的文件将取代这个链接。</source>
        <translation>&quot;%1&quot; is a link to &quot;%2&quot;, which does not exist: the saved file will take the link&apos;s place.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 是指向 &quot;%2&quot; 的链接：将替换 &quot;%2&quot; 的内容，链接本身保持不变。</source>
        <translation>&quot;%1&quot; is a link to &quot;%2&quot;: the contents of &quot;%2&quot; will be replaced, and the link itself stays as it is.</translation>
    </message>
    <message>
        <source>该文件是写保护的。</source>
        <translation>The file is write-protected.</translation>
    </message>
    <message>
        <source>要替换吗？</source>
        <translation>Do you want to replace it?</translation>
    </message>
    <message>
        <source>无法保存文件 &quot;%1&quot;：%2。文件保持保存前的样子。</source>
        <translation>Cannot save file &quot;%1&quot;. %2. The file is as it was before the save.</translation>
    </message>
    <message>
        <source>无法保存文件 &quot;%1&quot;：%2。文件现在含有部分新字节；在磁盘有空间时打开它，保存将根据其日志完成。</source>
        <translation>Cannot save file &quot;%1&quot;. %2. The file now holds part of the new bytes; the save will be completed from its journal when it is opened with room on the disk.</translation>
    </message>
    <message>
        <source>无法保存文件 &quot;%1&quot;：%2。文件现在含有部分新字节；在磁盘可以再次写入时打开它，保存将根据其日志完成。</source>
        <translation>Cannot save file &quot;%1&quot;. %2. The file now holds part of the new bytes; the save will be completed from its journal when it is opened and the disk can be written again.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 的保存没有完成：文件含有部分新字节，其日志已保留。

重试：再次保存。
恢复旧字节：文件恢复为保存前的样子，未保存的编辑被丢弃。
保留日志：下次打开该文件时完成保存。</source>
        <translation>&quot;%1&quot; was not saved completely: the file holds part of the new bytes, and its journal is kept.

Retry: save again.
Put the old bytes back: the file becomes as it was before the save, and the unsaved edits are dropped.
Leave the journal: the save is completed the next time the file is opened.</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>替换</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>恢复旧字节</source>
        <translation>Put the Old Bytes Back</translation>
    </message>
    <message>
        <source>保留日志</source>
        <translation>Leave the Journal</translation>
    </message>
</context>
<context>
    <name>TShortcutsDialog</name>
    <message>
        <source>键盘快捷键</source>
        <translation>Keyboard Shortcuts</translation>
    </message>
    <message>
        <source>命令</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>快捷键</source>
        <translation>Keys</translation>
    </message>
    <message>
        <source>类别</source>
        <translation>Category</translation>
    </message>
</context>
<context>
    <name>TdlgCodePage</name>
    <message>
        <source>Quillon - 其他代码页</source>
        <translation>Quillon - Other Code Page</translation>
    </message>
    <message>
        <source>筛选(&amp;F):</source>
        <translation>&amp;Filter:</translation>
    </message>
    <message>
        <source>代码页编号或名称</source>
        <translation>Code page number or name</translation>
    </message>
    <message>
        <source>代码页</source>
        <translation>Code page</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>代码页 %1 用换码序列切换字符集，其字符无法逐字节显示。</source>
        <translation>Code page %1 switches character sets with shift sequences, so its characters cannot be shown byte by byte.</translation>
    </message>
    <message>
        <source>本机的转换器无法打开代码页 %1。</source>
        <translation>The converter on this machine cannot open code page %1.</translation>
    </message>
    <message>
        <source>没有与筛选相符的代码页。</source>
        <translation>No code page matches the filter.</translation>
    </message>
</context>
<context>
    <name>TdlgFill</name>
    <message>
        <source>Quillon - 填充</source>
        <translation>Quillon - Fill</translation>
    </message>
    <message>
        <source>范围</source>
        <translation>Range</translation>
    </message>
    <message>
        <source>长度</source>
        <translation>Length</translation>
    </message>
    <message>
        <source>填充内容</source>
        <translation>Fill with</translation>
    </message>
    <message>
        <source>字节值</source>
        <translation>Byte value</translation>
    </message>
    <message>
        <source>十六进制模式</source>
        <translation>Hex pattern</translation>
    </message>
    <message>
        <source>文本</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>填充</source>
        <translation>Fill</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TdlgFindData</name>
    <message>
        <source>Quillon - 数据搜索</source>
        <translation>Quillon - Find Data</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>不区分大小写</source>
        <translation>Case-insensitive</translation>
    </message>
</context>
<context>
    <name>TdlgGoto</name>
    <message>
        <source>Quillon - 转到</source>
        <translation>Quillon - Go To</translation>
    </message>
    <message>
        <source>偏移</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>16进制</source>
        <translation>Hexadecimal</translation>
    </message>
    <message>
        <source>10进制</source>
        <translation>Decimal</translation>
    </message>
    <message>
        <source>起点</source>
        <translation>From</translation>
    </message>
    <message>
        <source>文件开头</source>
        <translation>The start of the file</translation>
    </message>
    <message>
        <source>光标处</source>
        <translation>The caret</translation>
    </message>
    <message>
        <source>文件结尾</source>
        <translation>The end of the file</translation>
    </message>
    <message>
        <source>转到</source>
        <translation>Go To</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TdlgHexEditor</name>
    <message>
        <source>复制为Pascal数组</source>
        <translation>Copy as Pascal Array</translation>
    </message>
    <message>
        <source>将所选数据复制为Pascal数组</source>
        <translation>Copy the selected data as a Pascal array</translation>
    </message>
    <message>
        <source>复制为C++数组</source>
        <translation>Copy as C Array</translation>
    </message>
    <message>
        <source>将所选数据复制为C数组</source>
        <translation>Copy the selected data as a C array</translation>
    </message>
    <message>
        <source>复制为汇编操作码</source>
        <translation>Copy as Assembler Opcodes</translation>
    </message>
    <message>
        <source>将所选数据复制为汇编操作码 (DB 0x...)</source>
        <translation>Copy the selected data as assembler opcodes (DB 0x...)</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>打开...</source>
        <translation>Open...</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>另存为...</source>
        <translation>Save As...</translation>
    </message>
    <message>
        <source>保存所有</source>
        <translation>Save All</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>关闭所有</source>
        <translation>Close All</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>字节复制</source>
        <translation>Copy Bytes</translation>
    </message>
    <message>
        <source>文本复制</source>
        <translation>Copy Text</translation>
    </message>
    <message>
        <source>地址复制</source>
        <translation>Copy Address</translation>
    </message>
    <message>
        <source>数组复制</source>
        <translation>Copy as Array</translation>
    </message>
    <message>
        <source>用0填充</source>
        <translation>Fill with Zeros</translation>
    </message>
    <message>
        <source>填充…</source>
        <translation>Fill…</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>查找...</source>
        <translation>Find...</translation>
    </message>
    <message>
        <source>查找下一个</source>
        <translation>Find Next</translation>
    </message>
    <message>
        <source>选择并查找下一个</source>
        <translation>Select and Find Next</translation>
    </message>
    <message>
        <source>显示选择的...</source>
        <translation>Show Selections...</translation>
    </message>
    <message>
        <source>查看</source>
        <translation>View</translation>
    </message>
    <message>
        <source>地址显示模式</source>
        <translation>Address Display</translation>
    </message>
    <message>
        <source>16进制</source>
        <translation>Hexadecimal</translation>
    </message>
    <message>
        <source>数值</source>
        <translation>Decimal</translation>
    </message>
    <message>
        <source>从光标处偏移</source>
        <translation>Offset from Caret</translation>
    </message>
    <message>
        <source>地址查看模式</source>
        <translation>Address Width</translation>
    </message>
    <message>
        <source>代码页设置</source>
        <translation>Code Page</translation>
    </message>
    <message>
        <source>显示模式</source>
        <translation>Display Mode</translation>
    </message>
    <message>
        <source>自动调整列</source>
        <translation>Fit Columns</translation>
    </message>
    <message>
        <source>复制字节</source>
        <translation>Copy Bytes</translation>
    </message>
    <message>
        <source>将所选数据复制为字节</source>
        <translation>Copy the selected data as bytes</translation>
    </message>
    <message>
        <source>复制文本</source>
        <translation>Copy Text</translation>
    </message>
    <message>
        <source>将所选数据复制为文本</source>
        <translation>Copy the selected data as text</translation>
    </message>
    <message>
        <source>复制地址</source>
        <translation>Copy Address</translation>
    </message>
    <message>
        <source>复制数组</source>
        <translation>Copy as Array</translation>
    </message>
    <message>
        <source>设置书签</source>
        <translation>Set Bookmark</translation>
    </message>
    <message>
        <source>转到书签</source>
        <translation>Go to Bookmark</translation>
    </message>
    <message>
        <source>书签 %1</source>
        <translation>Bookmark %1</translation>
    </message>
    <message>
        <source>向右关闭所有</source>
        <translation>Close All to the Right</translation>
    </message>
    <message>
        <source>校验和...</source>
        <translation>Checksums...</translation>
    </message>
    <message>
        <source>数据检查器</source>
        <translation>Data Inspector</translation>
    </message>
    <message>
        <source>整个文件 (%1 字节)</source>
        <translation>Whole file (%1 bytes)</translation>
    </message>
    <message>
        <source>选择 %1-%2 (%3 字节)</source>
        <translation>Selection %1-%2 (%3 bytes)</translation>
    </message>
    <message>
        <source>最近的文件</source>
        <translation>Recent Files</translation>
    </message>
    <message>
        <source>清除列表</source>
        <translation>Clear List</translation>
    </message>
    <message>
        <source>只读</source>
        <translation>Read Only</translation>
    </message>
    <message>
        <source>允许写入</source>
        <translation>Allow Writing</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>粘贴 (覆盖)</source>
        <translation>Paste (Overwrite)</translation>
    </message>
    <message>
        <source>粘贴为文本</source>
        <translation>Paste as Text</translation>
    </message>
    <message>
        <source>粘贴为十六进制</source>
        <translation>Paste as Hex</translation>
    </message>
    <message>
        <source>查找上一个</source>
        <translation>Find Previous</translation>
    </message>
    <message>
        <source>查找全部</source>
        <translation>Find All</translation>
    </message>
    <message>
        <source>替换...</source>
        <translation>Replace...</translation>
    </message>
    <message>
        <source>转到...</source>
        <translation>Go To...</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>Zoom In</translation>
    </message>
    <message>
        <source>缩小</source>
        <translation>Zoom Out</translation>
    </message>
    <message>
        <source>重置缩放</source>
        <translation>Reset Zoom</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>键盘快捷键</source>
        <translation>Keyboard Shortcuts</translation>
    </message>
    <message>
        <source>不可用</source>
        <translation>unavailable</translation>
    </message>
    <message>
        <source>其他代码页…</source>
        <translation>Other code page…</translation>
    </message>
    <message>
        <source>打开菜单栏</source>
        <translation>Open Menu Bar</translation>
    </message>
</context>
<context>
    <name>TdlgReplaceData</name>
    <message>
        <source>Quillon - 数据替换</source>
        <translation>Quillon - Replace Data</translation>
    </message>
    <message>
        <source>查找</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>替换为</source>
        <translation>Replace with</translation>
    </message>
    <message>
        <source>不区分大小写</source>
        <translation>Case-insensitive</translation>
    </message>
    <message>
        <source>查找下一个</source>
        <translation>Find Next</translation>
    </message>
    <message>
        <source>替换</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>全部替换</source>
        <translation>Replace All</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>TdlgSelections</name>
    <message>
        <source>Quillon - 所选数据</source>
        <translation>Quillon - Selections</translation>
    </message>
    <message>
        <source>匹配</source>
        <translation>Match</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>长度</source>
        <translation>Length</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Kind</translation>
    </message>
</context>
</TS>
