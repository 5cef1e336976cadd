import './styles.css';
import { Page } from './page';

const root = document.getElementById('app');
if (root) void new Page(root).start();
